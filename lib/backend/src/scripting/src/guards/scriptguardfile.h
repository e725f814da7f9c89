#pragma once
// The file name the program's own guard scripts run under. A frame of it on
// an error's stack is no caller's: errors raised for the script's call are
// placed at the first frame of another file.

#include <QString>

namespace kelo::backend {

inline QString guardScriptFile()
{
    return QStringLiteral("kelo-script-guard");
}

} // namespace kelo::backend
