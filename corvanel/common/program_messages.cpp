/*
 * Shows a message box through the services, always titled with the program's title.
 */
#include "program_messages.h"

#include "services.h"

namespace corvanel {

void showMessage(Services& services, QWidget* parent, const QString& text,
                 platform::MessageIcon icon) {
    services.messages.show(parent, kProgramTitle, text, icon);
}

}  // namespace corvanel
