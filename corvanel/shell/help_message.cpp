/*
 * Shows a fixed support notice as an information message, pointing the user to the about box (F4)
 * for the site address.
 */
#include "help_message.h"

#include "corvanel/common/program_messages.h"

namespace corvanel {

void showHelpMessage(QWidget* parent, Services& services) {
    showMessage(services, parent,
                QStringLiteral("По вопросам поддержки и по всем техническим вопросам "
                               "обращайтесь к автору программы. Адрес его сайта указан "
                               "в окне \"О программе...\" (F4)."),
                platform::MessageIcon::Information);
}

}  // namespace corvanel
