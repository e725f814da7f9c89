#pragma once
// The program's version and its text form "major.minor.patch".

#include <kelo/base/programversion.h>

#include <QByteArray>
#include <QString>

namespace kelo {

// The version of this program.
inline constexpr ProgramVersion currentProgramVersion { 1, 16, 3 };

QString programVersionText(const ProgramVersion& version);
QByteArray programVersionString(const ProgramVersion& version);

} // namespace kelo
