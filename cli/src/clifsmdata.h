#pragma once
// The data record of the command-line state machine.

#include "pendingtextscan.h"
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
    // The cheap reading of pendingScript, line by line, and the length the
    // text had when it last ran.
    PendingTextScan pendingScan;
    qsizetype pendingRunLength = 0;
};

} // namespace kelo::cli
