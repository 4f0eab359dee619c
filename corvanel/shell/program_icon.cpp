#include "program_icon.h"

// The resources live in a static library: they are registered only when asked for by
// name, and the name must be declared outside any namespace.
static void registerShellResources() { Q_INIT_RESOURCE(shell); }

namespace corvanel {

QIcon programIcon() {
    static const bool registered = (registerShellResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/corvanel/corvanel.png"));
}

}  // namespace corvanel
