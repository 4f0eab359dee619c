#pragma once
// The built stand-in game server, put in a test's program folder in place of the real one.

#include <filesystem>

#ifndef STANDIN_SERVER_PATH
#error "STANDIN_SERVER_PATH must name the built stand-in server"
#endif

namespace testsupport {

// Copies the stand-in to `target` (replacing what is there) and makes it runnable.
inline void installStandinServer(const std::filesystem::path& target) {
    std::filesystem::copy_file(STANDIN_SERVER_PATH, target,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms(0755));
}

}  // namespace testsupport
