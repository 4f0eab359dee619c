/*
 * Makes a uniquely named directory under the system temp directory when built and removes it
 * recursively when destroyed; copies are deleted, so one object owns the directory.
 */
#pragma once
// A temporary folder, removed with everything in it when the object goes.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvanel-test-XXXXXX").string();
        // mkdtemp fills in the X's in place; if it fails, the program aborts rather than keep an
        // empty path.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
