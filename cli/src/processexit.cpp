/*
 * Flushes the log and both layers of stream buffers by hand, because _exit() drops whatever they
 * still hold.
 */
#include "processexit.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace kelo::cli {

void flushOutput()
{
    spdlog::default_logger_raw()->flush();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

void endProcess(int code)
{
    flushOutput();
    ::_exit(code);
}

} // namespace kelo::cli
