#include "server_contract.h"

#include "corvanel/common/program_files.h"
#include "corvanel/common/services.h"
#include "platform/files.h"

namespace corvanel {

bool serverProgramPresent(const Services& services) {
    return platform::findFile(programFile(services, kServerProgram));
}

void requestServerClose(Services& services) {
    services.processes.requestCloseOfServer(programFile(services, kServerProgram));
}

bool startServer(Services& services) {
    return services.processes.startProgram(programFile(services, kServerProgram), {},
                                           services.programFolder,
                                           platform::WindowStyle::MinimizedNoActivate);
}

}  // namespace corvanel
