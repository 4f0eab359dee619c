#pragma once
// Follows the game server's own log, server_log.txt in the program folder: the last lines at
// first, then every new line as the server writes it. Woken by file-change notifications on
// the log and on its folder (no polling), so it costs nothing while the server is quiet. A
// log cut short (truncated) or replaced by a new file (rotated) is read again from its start;
// a missing log is waited for. Nothing is watched or read while it is stopped.

#include <QObject>
#include <QStringList>

#include <sys/types.h>

#include <filesystem>
#include <string>

class QFileSystemWatcher;

namespace corvanel {

class ServerLogFollower final : public QObject {
    Q_OBJECT
public:
    // How many of the last lines are kept.
    static constexpr int kMaxLines = 500;

    explicit ServerLogFollower(std::filesystem::path logFile, QObject* parent = nullptr);
    ~ServerLogFollower() override;

    // Reads the log's last lines and starts following it.
    void start();
    // Stops following and forgets what was read.
    void stop();
    bool following() const { return watcher_ != nullptr; }

    // The lines read so far, oldest first, at most kMaxLines; windows-1251 decoded.
    const QStringList& lines() const { return lines_; }
    // Whether the log file exists as an ordinary file at the last look.
    bool logPresent() const { return present_; }

signals:
    // The last `count` entries of lines() are new.
    void linesAdded(int count);
    // lines() was cleared (start, stop).
    void linesReset();
    // The log's folder changed (a file there was created, replaced or removed).
    void folderChanged();
    // The log appeared, went away or was replaced.
    void presenceChanged(bool present);

private:
    void onFileEvent();
    void catchUp(bool firstLook);
    void watchLogFile();
    void takeBytes(std::string bytes, bool complete);

    std::filesystem::path logFile_;
    QFileSystemWatcher* watcher_ = nullptr;
    QStringList lines_;
    // The file being followed and how far it has been read.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    off_t offset_ = 0;
    bool present_ = false;
    // The start of a line whose end the server has not written yet.
    std::string partialLine_;
};

}  // namespace corvanel
