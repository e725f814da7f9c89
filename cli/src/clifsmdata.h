#pragma once
// The data record of the command-line state machine.

#include "returncode.h"

#include <QString>

#include <cstdint>

namespace kelo::cli {

struct CliFsmData {
    // Option db-name; empty when the option is absent.
    QString databaseName;
    // Running sum of the changes of the number of background tasks.
    std::int32_t backgroundThreads = 0;
    ReturnCodes returnCodes;
    // The shell's script text awaiting its result or its continuation.
    QString pendingScript;
};

} // namespace kelo::cli
