// The shell reading a long text a line at a time: a function of 1,000 to
// 16,000 lines piped into `kelocli -c`, each line leaving the text open until
// the last, and the start-up alone as the yardstick. The time beyond the
// start-up grows with the lines in proportion (the fitted complexity says
// so), not with their square. The shell keeps its history file at every
// line: with the home on a disk that syncs, that write is most of the time
// (TMPDIR=/dev/shm measures the shell alone).
#include "programrun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class Home : public kelo::bench::ProgramHome {
public:
    Home()
        : ProgramHome("kelo-shell-bench", {})
    {
    }
};

// A function of `lines` lines of about 52 characters, then its call.
std::string openFunction(int lines)
{
    std::string text = "function big() {\n  var sum = 0;\n";
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        text += "  sum += Math.max(" + n + ", 2) + (\"t" + n + "\").length / 2;\n";
    }
    return text + "  return sum;\n}\nbig() > 0\n";
}

void runShell(benchmark::State& state, const std::string& text)
{
    const Home home;
    const std::filesystem::path input = std::filesystem::temp_directory_path() / "kelo-shell-bench-input.js";
    std::ofstream(input) << text;
    for (auto _ : state) {
        const std::string out = kelo::bench::runProgram(KELOCLI_PATH, { "-c" }, input.string()).out;
        if (out.find(R"("return":true)") == std::string::npos) {
            state.SkipWithError("the shell did not answer the text");
            break;
        }
    }
    std::filesystem::remove(input);
}

void BM_ShellStartup(benchmark::State& state)
{
    runShell(state, "1 + 1 > 0\n");
}
BENCHMARK(BM_ShellStartup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ShellOpenFunction(benchmark::State& state)
{
    runShell(state, openFunction(static_cast<int>(state.range(0))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShellOpenFunction)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace
