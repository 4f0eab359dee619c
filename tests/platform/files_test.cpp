// Contract of the file facilities in a folder shared with other users: writes through symbolic
// links only where the link's owner may send them, replaced files that keep their mode, owner
// and access-control list, special files that are never read or written, bounded reads,
// writes that land whole or not at all, errno on every failure, and the folder's write lock.

#include "platform/files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/immutable.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The user id the tests hand links and files to when they need an owner other than root; the ACL
// and getfacl text below use the same number.
constexpr uid_t kNobody = 65534;

// Writes fixtures straight through the standard library rather than the code under test; trunc
// makes each call replace whatever an earlier case left at the path.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads back through the bounded platform reader, and the "<unreadable>" marker makes a failed
// read compare unequal to every expected content, including "old" and the empty string.
std::string contentOf(const fs::path& path) {
    return platform::readFile(path).value_or("<unreadable>");
}

// Uses lstat, so a symbolic link reports its own inode and owner, not its target's; a failed call
// is recorded as a test failure, and the zeroed stat still goes back so the caller's checks run
// on.
struct stat lstatOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The three writers, each as "write `new` to this path", with what the target then holds.
struct Writer {
    const char* name;
    // Takes the folder as well as the target path because the copy writer needs a place for its
    // source file.
    std::function<bool(const fs::path& folder, const fs::path& path)> write;
    // Maps the target's earlier content to what a successful write leaves: append keeps it and
    // adds "new" (over "old" it expects "oldnew"), while replace and copy discard it.
    std::function<std::string(const std::string& old)> expected;
};

// The tests loop over all three writers, so each contract is checked against replace, append and
// copy alike.
std::vector<Writer> writers() {
    return {
        {"replace",
         [](const fs::path&, const fs::path& p) { return platform::replaceFile(p, "new"); },
         [](const std::string&) { return std::string("new"); }},
        {"append",
         [](const fs::path&, const fs::path& p) { return platform::appendToFile(p, "new"); },
         [](const std::string& old) { return old + "new"; }},
        {"copy",
         [](const fs::path& folder, const fs::path& p) {
             // The source is rewritten before every copy, so each case copies "new" whatever an
             // earlier case left in it.
             put(folder / "source.amx", "new");
             return platform::copyFile(folder / "source.amx", p);
         },
         [](const std::string&) { return std::string("new"); }},
    };
}

class FilesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so every test joins names onto its own
    // temp_ folder.
    fs::path at(const char* name) const { return temp_.path() / name; }
    // Checks the effective uid, the one the kernel uses for chown and permission checks; tests
    // that need to give files away or that assume root's view of permissions skip without it.
    static bool root() { return ::geteuid() == 0; }

    testsupport::TempFolder temp_;
};

TEST_F(FilesTest, WritesFollowOnlyLinksOfTheUserOrOfTheTargetsOwner) {
    if (!root()) GTEST_SKIP() << "needs root to give links and files to another user";
    struct Case {
        const char* name;
        uid_t linkOwner;
        uid_t targetOwner;
        bool targetExists;
        bool followed;
    };
    // The writing user is root, so a link is followed when root owns it or when it belongs to the
    // target's owner. A link owned by nobody that points at root's file must be refused. In the
    // dangling rows there is no target, so the target owner column is never applied.
    const Case cases[] = {
        {"own link to another user's file", 0, kNobody, true, true},
        {"link of the target's owner", kNobody, kNobody, true, true},
        {"foreign link to root's file", kNobody, 0, true, false},
        {"own dangling link", 0, 0, false, true},
        {"foreign dangling link", kNobody, 0, false, false},
    };
    for (const Writer& writer : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            // The target sits in a subfolder, apart from the link's own name in the test folder.
            const fs::path elsewhere = temp_.path() / "elsewhere";
            fs::create_directory(elsewhere);
            const fs::path target = elsewhere / "target";
            const fs::path link = at("mode.txt");
            if (c.targetExists) {
                put(target, "old");
                ASSERT_EQ(::chown(target.c_str(), c.targetOwner, c.targetOwner), 0);
            }
            fs::create_symlink(target, link);
            // lchown changes the link itself rather than its target; only root may give it to
            // nobody.
            ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

            // Cleared so that an errno left over from setup cannot satisfy the ELOOP check.
            errno = 0;
            const bool written = writer.write(temp_.path(), link);
            EXPECT_EQ(written, c.followed);
            // Whether the write goes through or is refused, the link must never be replaced by a
            // regular file.
            EXPECT_TRUE(fs::is_symlink(link)) << "the link is kept";
            if (c.followed) {
                // A followed dangling link makes the writer create the target, so the expected
                // content starts from "": append then yields "new".
                EXPECT_EQ(contentOf(target), writer.expected(c.targetExists ? "old" : ""));
                if (c.targetExists) {
                    // Root did the writing, yet the file must keep the owner it had, which is
                    // nobody in the first two rows.
                    EXPECT_EQ(lstatOf(target).st_uid, c.targetOwner);
                }
            } else {
                EXPECT_EQ(errno, ELOOP);
                if (c.targetExists) {
                    EXPECT_EQ(contentOf(target), "old");
                } else {
                    // symlink_status does not follow links, so this only checks that a refused
                    // write did not create the dangling link's target.
                    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
                }
            }
            // Both paths are removed so the next case starts with neither the link nor the target
            // folder.
            fs::remove_all(elsewhere);
            fs::remove(link);
        }
    }
}

// server.cfg is root's link to middle, and middle is nobody's link to root's file; one foreign
// link anywhere in the chain is enough for a refusal.
TEST_F(FilesTest, AChainOfLinksIsFollowedOnlyWhenEveryLinkMayBe) {
    if (!root()) GTEST_SKIP() << "needs root to give links to another user";
    const fs::path target = at("target");
    put(target, "old");
    fs::create_symlink(target, at("middle"));
    ASSERT_EQ(::lchown(at("middle").c_str(), kNobody, kNobody), 0);
    fs::create_symlink(at("middle"), at("server.cfg"));
    EXPECT_FALSE(platform::replaceFile(at("server.cfg"), "new"));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(contentOf(target), "old");

    // A loop of links ends in ELOOP, not in a hang.
    fs::create_symlink(at("loop-b"), at("loop-a"));
    // Both loop links belong to root, so the refusal here comes from the loop itself and not from
    // ownership.
    fs::create_symlink(at("loop-a"), at("loop-b"));
    EXPECT_FALSE(platform::appendToFile(at("loop-a"), "x"));
    EXPECT_EQ(errno, ELOOP);
}

TEST_F(FilesTest, AReplacedFileKeepsItsModeOwnerGroupAclAndAttributes) {
    for (const Writer& writer : writers()) {
        if (std::string(writer.name) == "append") continue;  // writes the file itself
        SCOPED_TRACE(writer.name);
        const fs::path file = at("description.ini");
        put(file, "old");
        // 0640 is a mode the test can tell apart from a freshly created file's.
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        // Without root the owner stays the test user, and the uid and gid comparisons still run.
        if (root()) {
            ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        }
        const std::string marker = "kept";
        // If the file system refuses a user-namespace attribute, the whole test is skipped,
        // including the ACL checks.
        if (::setxattr(file.c_str(), "user.corvanel", marker.data(), marker.size(), 0) != 0) {
            GTEST_SKIP() << "the temporary folder's file system has no extended attributes";
        }
        // An ACL that lets the server account read the file.
        ASSERT_EQ(std::system(("setfacl -m u:65534:r " + file.string()).c_str()), 0);
        // getfacl -c leaves out the header lines and -n prints numeric ids, so the saved text
        // compares byte for byte and contains "user:65534:r--".
        const std::string aclBefore = "getfacl -cn " + file.string() + " > " + at("acl").string();

        ASSERT_EQ(std::system(aclBefore.c_str()), 0);
        const std::string before = contentOf(at("acl"));
        // Captured before the write, because the inode comparison needs the old number.
        const struct stat old = lstatOf(file);

        ASSERT_TRUE(writer.write(temp_.path(), file));
        EXPECT_EQ(contentOf(file), "new");
        const struct stat now = lstatOf(file);
        // A different inode shows that a new file was renamed over the name; the checks that
        // follow then prove the mode, owner, attribute and ACL were carried over to it.
        EXPECT_NE(now.st_ino, old.st_ino) << "replaced through a rename";
        EXPECT_EQ(now.st_mode, old.st_mode);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
        // 16 bytes hold the 4-byte marker; the array is zeroed because getxattr adds no
        // terminator.
        char value[16] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.corvanel", value, sizeof value),
                  static_cast<ssize_t>(marker.size()));
        EXPECT_EQ(std::string(value), marker);
        // Runs the same command again, overwriting the saved text with the ACL the new file has.
        ASSERT_EQ(std::system(aclBefore.c_str()), 0);
        EXPECT_EQ(contentOf(at("acl")), before);
        // Without the entry in the earlier text, the equality above would prove nothing about the
        // ACL.
        EXPECT_NE(before.find("user:65534:r--"), std::string::npos) << before;
        // Removed so the next writer starts from a fresh file and a fresh inode.
        fs::remove(file);
    }
}

TEST_F(FilesTest, HardLinksAreBrokenByAReplaceAndSharedByAnAppend) {
    // A replace never writes into the old inode: another name of it keeps the old content,
    // so a hard link planted beside a file is never written through.
    put(at("server.cfg"), "old");
    fs::create_hard_link(at("server.cfg"), at("other-name"));
    ASSERT_TRUE(platform::replaceFile(at("server.cfg"), "new"));
    EXPECT_EQ(contentOf(at("server.cfg")), "new");
    EXPECT_EQ(contentOf(at("other-name")), "old");

    put(at("mode.txt"), "old");
    fs::create_hard_link(at("mode.txt"), at("mode-link"));
    // Append writes into the shared inode, so the second name sees "old+".
    ASSERT_TRUE(platform::appendToFile(at("mode.txt"), "+"));
    EXPECT_EQ(contentOf(at("mode-link")), "old+");
}

TEST_F(FilesTest, SpecialFilesAreNeitherReadNorWritten) {
    const fs::path fifo = at("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(at("folder"));
    struct Case {
        fs::path path;
        int error;
    };
    // A FIFO and /dev/zero, a character device that never reaches end of file, must both fail with
    // EINVAL; a folder fails with EISDIR.
    const Case cases[] = {{fifo, EINVAL}, {at("folder"), EISDIR}, {"/dev/zero", EINVAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        errno = 0;
        // Opening a FIFO for reading blocks until a writer appears, so this passing also shows the
        // reader refused the FIFO without waiting on it.
        EXPECT_EQ(platform::readFile(c.path), std::nullopt);
        EXPECT_EQ(errno, c.error);
        // findFile must not report a special file as found.
        EXPECT_FALSE(platform::findFile(c.path));
        EXPECT_FALSE(platform::copyFile(c.path, at("copy.amx")));
        EXPECT_EQ(errno, c.error);
        // A refused copy must not leave a partial destination behind.
        EXPECT_FALSE(fs::exists(at("copy.amx")));
    }
    // Writes into a FIFO or a folder are refused; the FIFO stays a FIFO.
    put(at("source.amx"), "bytes");
    for (const fs::path& path : {fifo, at("folder")}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(platform::replaceFile(path, "x"));
        EXPECT_FALSE(platform::appendToFile(path, "x"));
        // Copying a regular file onto a FIFO or a folder is refused as well.
        EXPECT_FALSE(platform::copyFile(at("source.amx"), path));
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The folder must still be empty, so nothing was created inside it.
    EXPECT_TRUE(fs::is_empty(at("folder")));
}

TEST_F(FilesTest, ReadsAreBounded) {
    put(at("mode.txt"), std::string(1000, 'm'));
    // The limit is inclusive: a 1000-byte file fits a limit of 1000.
    EXPECT_EQ(platform::readFile(at("mode.txt"), 1000)->size(), 1000u);
    errno = 0;
    // One byte over the limit fails with EFBIG instead of returning a cut string.
    EXPECT_EQ(platform::readFile(at("mode.txt"), 999), std::nullopt);
    EXPECT_EQ(errno, EFBIG);
    // Files under /proc say size 0 and are read to their end all the same.
    EXPECT_NE(platform::readFile("/proc/self/status").value_or("").find("Umask:"),
              std::string::npos);
}

TEST_F(FilesTest, FailuresLeaveTheFileAndSayWhy) {
    if (!root()) GTEST_SKIP() << "root writes past permissions; the table is for root";
    put(at("readonly"), "old");
    ::chmod(at("readonly").c_str(), 0444);
    put(at("immutable"), "old");
    const testsupport::ImmutableGuard guard(at("immutable"));
    // If the guard is not active, the EPERM row would test nothing, so the test stops here.
    ASSERT_TRUE(guard.active());
    put(at("source.amx"), "new");
    struct Case {
        const char* name;
        fs::path path;
        int error;
    };
    // Even as root, a file with no write bit must be refused with EACCES, an immutable file with
    // EPERM, and a path inside a missing folder with ENOENT, for every writer.
    const Case cases[] = {
        {"read-only attribute", at("readonly"), EACCES},
        {"immutable", at("immutable"), EPERM},
        {"missing folder", at("missing/file"), ENOENT},
    };
    for (const Writer& writer : writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            errno = 0;
            EXPECT_FALSE(writer.write(temp_.path(), c.path));
            EXPECT_EQ(errno, c.error);
            // The missing-folder row has no file whose content could be compared.
            if (fs::exists(c.path)) {
                EXPECT_EQ(contentOf(c.path), "old");
            }
        }
    }
    // A missing copy source fails with ENOENT.
    EXPECT_FALSE(platform::copyFile(at("gone.amx"), at("target.amx")));
    EXPECT_EQ(errno, ENOENT);
}

// Writes cut short by the file size limit (the same short writes a full disk gives): a write
// lands whole or the file stays as it was, and no temporary file is left.
TEST_F(FilesTest, AShortWriteLeavesTheOldFile) {
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process when a write passes RLIMIT_FSIZE; ignoring it makes the
    // write come back short or fail with EFBIG instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // The mode file holds 14 bytes, so with a limit of 20 only 6 of the 16 appended bytes could
    // land; the 50-byte replace and the 100-byte copy also pass the limit.
    put(at("mode.txt"), "header\r\nrace\r\n");
    put(at("server.cfg"), "old");
    put(at("big.amx"), std::string(100, 'a'));
    put(at("race.amx"), "old");

    struct rlimit limited = previous;
    limited.rlim_cur = 20;  // room for part of each write only
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool appended = platform::appendToFile(at("mode.txt"), "\rnew mode name\r\n");
    // Each errno is saved right after its call, before the next call can overwrite it.
    const int appendError = errno;
    const bool replaced = platform::replaceFile(at("server.cfg"), std::string(50, 'c'));
    const int replaceError = errno;
    const bool copied = platform::copyFile(at("big.amx"), at("race.amx"));
    const int copyError = errno;
    // The limit is restored before the checks, so contentOf and later tests run without it.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(appended);
    EXPECT_EQ(appendError, EFBIG);
    EXPECT_EQ(contentOf(at("mode.txt")), "header\r\nrace\r\n");
    EXPECT_FALSE(replaced);
    EXPECT_EQ(replaceError, EFBIG);
    EXPECT_EQ(contentOf(at("server.cfg")), "old");
    EXPECT_FALSE(copied);
    EXPECT_EQ(copyError, EFBIG);
    EXPECT_EQ(contentOf(at("race.amx")), "old");
    // Any name starting with a dot is taken for a leftover temporary file.
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

TEST_F(FilesTest, NewFilesGetTheirModeWhateverTheUmaskAndOldOnesKeepTheirs) {
    // A umask of 0 would let through any mode asked for; new files must still get exactly the mode
    // passed, and an existing file must keep its 0664 despite the 0600 argument.
    const mode_t previous = ::umask(0);
    const bool created = platform::replaceFile(at("server.cfg"), "rcon_password x\r\n", 0600);
    const bool appended = platform::appendToFile(at("mode.txt"), "\rdm\r\n", 0644);
    put(at("kept.cfg"), "old");
    ::chmod(at("kept.cfg").c_str(), 0664);
    const bool replaced = platform::replaceFile(at("kept.cfg"), "new", 0600);
    ::umask(previous);
    // The umask is restored before this assert, so a failure here cannot leave it at 0.
    ASSERT_TRUE(created && appended && replaced);
    // & 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(lstatOf(at("server.cfg")).st_mode & 07777, 0600u);
    EXPECT_EQ(lstatOf(at("mode.txt")).st_mode & 07777, 0644u);
    EXPECT_EQ(lstatOf(at("kept.cfg")).st_mode & 07777, 0664u);
}

TEST_F(FilesTest, ACopyOntoItselfLeavesTheFileIntact) {
    put(at("dm.amx"), "AMX");
    fs::create_symlink(at("dm.amx"), at("alias.amx"));
    EXPECT_TRUE(platform::copyFile(at("dm.amx"), at("dm.amx")));
    // Copying a file onto a link that points back at it must succeed, leave "AMX" whole and keep
    // the link a link.
    EXPECT_TRUE(platform::copyFile(at("dm.amx"), at("alias.amx")));
    EXPECT_EQ(contentOf(at("dm.amx")), "AMX");
    EXPECT_TRUE(fs::is_symlink(at("alias.amx")));
}

// Holds the folder's lock in a child process for `hold`; returns once the child has it.
pid_t holdLockInChild(const fs::path& folder, std::chrono::milliseconds hold) {
    // The pipe lets the child report that it took the lock, so the parent does not start timing
    // too early.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const platform::FolderWriteLock lock(folder);
        // '0' means the child did not get the lock; the parent then returns -1.
        const char byte = lock.held() ? '1' : '0';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        // _exit skips the lock's destructor, so the child keeps the lock until its process ends.
        std::this_thread::sleep_for(hold);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // This read returns 0 only because the parent closed its copy of the write end; without that,
    // a child that died before writing would leave the parent blocked forever.
    const bool held = ::read(ready[0], &byte, 1) == 1 && byte == '1';
    ::close(ready[0]);
    // Any failure gives -1, which the caller's ASSERT_GT turns into a test failure.
    return held ? child : -1;
}

TEST_F(FilesTest, TheFolderLockMakesOtherProcessesWaitAndNestsWithinOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
    };
    const Case cases[] = {
        {"lock file", [](const fs::path&) {}},
        // The folder cannot hold a lock file: the folder's own lock serves.
        {"a folder in the lock file's place",
         [](const fs::path& f) {
             fs::create_directory(f / platform::FolderWriteLock::kLockFileName);
         }},
        {"a link in the lock file's place",
         [](const fs::path& f) {
             fs::create_symlink(f / "elsewhere", f / platform::FolderWriteLock::kLockFileName);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so a folder or link planted for one case never reaches
        // the next.
        const testsupport::TempFolder folder;
        c.prepare(folder.path());
        const pid_t child = holdLockInChild(folder.path(), 400ms);
        ASSERT_GT(child, 0);
        const auto start = std::chrono::steady_clock::now();
        {
            const platform::FolderWriteLock lock(folder.path());
            EXPECT_TRUE(lock.held());
            // 250 ms of the child's 400 ms hold leaves a margin for the time between the child's
            // signal and the start being taken.
            EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms) << "did not wait";
            // A nested lock of the same folder does not wait for itself.
            const platform::FolderWriteLock nested(folder.path());
            EXPECT_TRUE(nested.held());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // In the link case, taking the lock must not create the file the link points to.
        EXPECT_FALSE(fs::exists(folder.path() / "elsewhere"));
    }
}

}  // namespace
