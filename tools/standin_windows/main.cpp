// Windows stand-in for the dedicated game server (samp-server.exe), built with mingw-w64 and
// run through Wine in tests: it shows what a real Windows server sees when the mode manager
// starts and closes it there.
//
// It appends to server_log.txt in its working folder, one line per event (the texts are in
// the ANSI code page, as the server reads them):
//
//   start pid=<Windows process id> gamemode0=<text after "gamemode0 " in server.cfg>
//   cwd=<its working folder, as Windows shows it>
//   acp=<its ANSI code page>
//   amx=gamemodes\<mode>.amx opened|missing
//   close event=<console control event>   (its close handler ran)
//   stop pid=<Windows process id>
//
// <mode> is the first word of gamemode0. The file is opened through the ANSI file functions,
// so a Cyrillic mode name is found only when the ANSI code page is the one server.cfg is
// written in (windows-1251).

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kLogFile = "server_log.txt";

void appendLogLine(const std::string& line) {
    // One write per line through an append handle: lines of two instances never interleave.
    const HANDLE log = CreateFileA(kLogFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(log);
}

std::string gamemodeOfConfig() {
    FILE* config = std::fopen("server.cfg", "rb");
    if (config == nullptr) return {};
    char line[1024];
    std::string value;
    while (std::fgets(line, sizeof line, config) != nullptr) {
        if (std::strncmp(line, "gamemode0 ", 10) != 0) continue;
        value = line + 10;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        break;
    }
    std::fclose(config);
    return value;
}

std::string pidText() { return std::to_string(GetCurrentProcessId()); }

BOOL WINAPI onConsoleControl(DWORD event) {
    appendLogLine("close event=" + std::to_string(event));
    appendLogLine("stop pid=" + pidText());
    ExitProcess(0);
    return TRUE;
}

}  // namespace

int main() {
    SetConsoleCtrlHandler(onConsoleControl, TRUE);

    const std::string gamemode = gamemodeOfConfig();
    appendLogLine("start pid=" + pidText() + " gamemode0=" + gamemode);

    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    appendLogLine(std::string("cwd=") + folder);
    appendLogLine("acp=" + std::to_string(GetACP()));

    const std::string mode = gamemode.substr(0, gamemode.find(' '));
    if (!mode.empty()) {
        const std::string amx = "gamemodes\\" + mode + ".amx";
        FILE* file = std::fopen(amx.c_str(), "rb");
        appendLogLine("amx=" + amx + (file != nullptr ? " opened" : " missing"));
        if (file != nullptr) std::fclose(file);
    }

    for (;;) Sleep(INFINITE);
}
