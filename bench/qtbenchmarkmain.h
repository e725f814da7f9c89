#pragma once
// The main of a benchmark program whose code needs a Qt application object
// (script engines, event loops, resources).

#include <QCoreApplication>

#include <benchmark/benchmark.h>

inline int runBenchmarksInQtApplication(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
