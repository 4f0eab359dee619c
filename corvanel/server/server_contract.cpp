#include "server_contract.h"

#include "corvanel/common/program_files.h"
#include "platform/files.h"

namespace corvanel {

bool serverProgramPresent(const Services& services) {
    return platform::findFile(programFile(services, kServerProgram));
}

}  // namespace corvanel
