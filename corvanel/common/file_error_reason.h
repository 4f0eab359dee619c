#pragma once
// Why a file operation failed, in words for the operator. The platform file functions leave
// errno set to the cause when they fail; a message that reports the failure appends this
// reason, e.g. "Не удалось записать файл server.cfg: " + fileErrorReason(errno) + ".".
//
// Both programs show file failures, so this lives in a small library of its own
// (corvanel_common) that the console links without pulling in the mode manager.

#include <QString>

namespace corvanel {

// A short reason in lower case without a final full stop, for any errno value; values with
// no wording of their own get a general reason that still names the system's code.
QString fileErrorReason(int error);

}  // namespace corvanel
