#include "server_log_follower.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileSystemWatcher>
#include <QString>

#include <algorithm>
#include <cerrno>

#include "platform/qt/ansi_codepage.h"

namespace corvanel {
namespace {

// At most this much of the log is read at once: the first look reads only its tail, and a
// burst larger than this leaves out its beginning (the window shows the last lines anyway).
constexpr off_t kReadLimit = 1 << 20;
// A line without an end grows no further than this while its end is awaited.
constexpr size_t kLineLimit = 64 * 1024;

QString nativeText(const std::filesystem::path& path) {
    return QString::fromLocal8Bit(path.native().c_str());
}

// The bytes of `fd` from `offset`, `count` of them at most, fewer at the file's end.
std::string readAt(int fd, off_t offset, off_t count) {
    std::string bytes(static_cast<size_t>(count), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

ServerLogFollower::ServerLogFollower(std::filesystem::path logFile, QObject* parent)
    : QObject(parent), logFile_(std::move(logFile)) {}

ServerLogFollower::~ServerLogFollower() = default;

void ServerLogFollower::start() {
    if (watcher_ != nullptr) return;
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        emit folderChanged();
        onFileEvent();
    });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { onFileEvent(); });
    // The folder tells of a log created, renamed or removed; the file of lines added.
    watcher_->addPath(nativeText(logFile_.parent_path()));
    watchLogFile();
    catchUp(true);
}

void ServerLogFollower::stop() {
    delete watcher_;
    watcher_ = nullptr;
    lines_.clear();
    partialLine_.clear();
    present_ = false;
    device_ = 0;
    inode_ = 0;
    offset_ = 0;
    emit linesReset();
}

void ServerLogFollower::onFileEvent() {
    if (watcher_ == nullptr) return;
    watchLogFile();
    catchUp(false);
}

void ServerLogFollower::watchLogFile() {
    const QString path = nativeText(logFile_);
    if (!watcher_->files().contains(path) && std::filesystem::exists(logFile_)) {
        watcher_->addPath(path);
    }
}

void ServerLogFollower::catchUp(bool firstLook) {
    // Non-blocking: a FIFO put in the log's place must not hang the window.
    const int fd = ::open(logFile_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    const bool ordinaryFile = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ordinaryFile) {
        if (fd >= 0) ::close(fd);
        if (present_) {
            // The last line of a log taken away is complete.
            takeBytes({}, true);
            present_ = false;
            emit presenceChanged(false);
        }
        if (firstLook) emit linesReset();
        return;
    }

    const bool sameFile = present_ && st.st_dev == device_ && st.st_ino == inode_;
    if (!sameFile || st.st_size < offset_) {
        // A new log (first look, created, rotated) or one cut short: read it from its start.
        if (present_) takeBytes({}, true);
        if (present_ && !sameFile) {
            // The watch may still be on the old file, renamed away: move it to the new one.
            const QString path = nativeText(logFile_);
            watcher_->removePath(path);
            watcher_->addPath(path);
        }
        const bool appeared = !present_;
        device_ = st.st_dev;
        inode_ = st.st_ino;
        offset_ = 0;
        present_ = true;
        if (appeared) emit presenceChanged(true);
    }

    off_t from = offset_;
    bool skipFirstLine = false;
    if (st.st_size - from > kReadLimit) {
        from = st.st_size - kReadLimit;
        // Reading starts inside a line: that line is incomplete and left out.
        skipFirstLine = true;
        partialLine_.clear();
    }
    std::string bytes = readAt(fd, from, st.st_size - from);
    ::close(fd);
    offset_ = from + static_cast<off_t>(bytes.size());
    if (skipFirstLine) {
        const size_t end = bytes.find_first_of("\r\n");
        bytes.erase(0, end == std::string::npos ? bytes.size() : end + 1);
    }
    if (firstLook) {
        lines_.clear();
        emit linesReset();
    }
    takeBytes(std::move(bytes), false);
}

void ServerLogFollower::takeBytes(std::string bytes, bool complete) {
    std::string text = std::move(partialLine_);
    partialLine_.clear();
    text += bytes;

    QStringList added;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        if (c == '\r' && i + 1 == text.size() && !complete) break;  // its LF may follow
        added.push_back(
            platform::fromAnsiString(std::string_view(text).substr(lineStart, i - lineStart)));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lineStart = i + 1;
    }
    if (lineStart < text.size()) {
        std::string rest = text.substr(lineStart);
        if (complete) {
            added.push_back(platform::fromAnsiString(rest));
        } else {
            if (rest.size() > kLineLimit) rest.resize(kLineLimit);
            partialLine_ = std::move(rest);
        }
    }
    if (added.isEmpty()) return;

    const int count = static_cast<int>(std::min<qsizetype>(added.size(), kMaxLines));
    lines_.append(added.mid(added.size() - count));
    if (lines_.size() > kMaxLines) lines_.erase(lines_.begin(), lines_.end() - kMaxLines);
    emit linesAdded(count);
}

}  // namespace corvanel
