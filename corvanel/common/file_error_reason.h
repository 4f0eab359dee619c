#pragma once
// A short Russian reason for a failed file operation, from the errno the platform layer left.

#include <QString>

namespace corvanel {

// "нет места на диске" for ENOSPC and the like; for an errno without a text of its own, the
// system's description with its number.
QString fileErrorReason(int error);

}  // namespace corvanel
