#pragma once
// A temporary program folder with the mode manager's services for benchmarks: the real
// settings store in the folder, and inert stand-ins for what a benchmark must never reach
// (message boxes, the end of the program, dialogs, processes, the browser). A benchmark
// checks `unexpectedEvents()` afterwards: a box or an end means it measured a failure path.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "corvanel/common/services.h"
#include "platform/qt/message_boxes.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

namespace bench {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    corvanel::Services& services() { return *services_; }
    platform::Registry& registry() { return registry_; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    std::filesystem::path registryFile() const;

    void writeFile(const std::filesystem::path& path, std::string_view bytes) const;
    // Message boxes shown and program ends requested so far.
    int unexpectedEvents() const;

private:
    class InertServices;

    std::filesystem::path root_;
    std::filesystem::path programFolder_;
    platform::Registry registry_;
    std::unique_ptr<InertServices> inert_;
    std::unique_ptr<platform::SingleInstanceLock> instanceLock_;
    std::unique_ptr<corvanel::Services> services_;
};

}  // namespace bench
