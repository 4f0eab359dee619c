// Fuzzes the settings store's file parser with arbitrary bytes, as they are and as the text of a
// Unicode (UTF-16LE) file: it must never crash, and a file it accepts must come back the same
// hive after formatting and parsing again, so that a hand-edited file or a regedit export
// survives the store's next write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/reg_file.h"

namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

// A string stored with its terminating NUL is written quoted, so it reads back without it.
std::string_view asWritten(const platform::RegValue& value) {
    std::string_view data = value.data;
    if (value.type == 1 && data.ends_with('\0') &&
        data.substr(0, data.size() - 1).find_first_of(std::string_view("\0\r\n", 3)) ==
            std::string_view::npos) {
        data.remove_suffix(1);
    }
    return data;
}

bool sameHive(const platform::RegHive& a, const platform::RegHive& b) {
    if (a.keys.size() != b.keys.size() || a.header != b.header || a.encoding != b.encoding)
        return false;
    for (size_t k = 0; k < a.keys.size(); ++k) {
        const auto& ka = a.keys[k];
        const auto& kb = b.keys[k];
        if (ka.path != kb.path || ka.values.size() != kb.values.size()) return false;
        for (size_t v = 0; v < ka.values.size(); ++v) {
            const auto& va = ka.values[v];
            const auto& vb = kb.values[v];
            if (va.name != vb.name || va.type != vb.type || asWritten(va) != vb.data) return false;
        }
    }
    return true;
}

void check(std::string_view text) {
    const auto hive = platform::parseRegFile(text, kRoot);
    if (!hive) return;

    const std::string formatted = platform::formatRegFile(*hive, kRoot);
    const auto again = platform::parseRegFile(formatted, kRoot);
    if (!again || !again->exact || !sameHive(*hive, *again)) std::abort();
    // Formatting is stable: the store rewrites a file it wrote itself byte for byte.
    if (platform::formatRegFile(*again, kRoot) != formatted) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text);
    if (!text.starts_with("\xFF\xFE")) {
        check("\xFF\xFE" + platform::encodeUtf16(platform::ansiToUtf16(text), false));
    }
    return 0;
}
