// The program from the outside: from process start to the exit after the
// printed result of a trivial module function, on a fresh home and on a home
// whose table store already holds the tables, beside node's own start-up on
// the same machine; and script requests over loopback from 1, 8 and 32 clients
// at once, beside a minimal Boost.Beast server of the same shape (requests read
// concurrently, answered one at a time, one request per connection) as the
// yardstick.
// clang-format off
#include <utility> // before Asio: std::exchange with g++ 12 in C++20
// clang-format on
#include "beastanchor.h"
#include "programrun.h"
#include "rawhttpclient.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A home of its own for the program's settings and tables, with its modules.
class Home : public kelo::bench::ProgramHome {
public:
    Home()
        : ProgramHome("kelo-cli-bench",
            { { "trivial.js", "export function run(a, b) { return (a || 0) + (b || 0); }\n" },
                { "probe.js", "export function run() { return 42; }\n" },
                { "commit.js", "export function run() { return kelo.tables.commit(); }\n" } })
    {
    }
};

using kelo::bench::runProgram;
using kelo::bench::spawnProgram;

pid_t spawn(const std::vector<std::string>& arguments, int* outputFd)
{
    return spawnProgram(KELOCLI_PATH, arguments, outputFd);
}

void BM_ModuleRunFromProcessStart(benchmark::State& state)
{
    const Home home;
    for (auto _ : state) {
        const std::string result
            = runProgram(KELOCLI_PATH, { "--script-dir", home.scripts(), "-c", "-m", "trivial.js" }).out;
        if (result.find("\"type\":\"Success\"") == std::string::npos) {
            state.SkipWithError("the module run failed");
            break;
        }
    }
}
BENCHMARK(BM_ModuleRunFromProcessStart)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Runs the program (or node) to its exit; the output must hold `expected`.
bool runToExit(const std::string& program, const std::vector<std::string>& arguments, const std::string& expected)
{
    const kelo::bench::ProgramOutput result = runProgram(program, arguments);
    return result.out.find(expected) != std::string::npos && WIFEXITED(result.status)
        && WEXITSTATUS(result.status) == 0;
}

// The yardstick of the start-up: node printing a number.
void BM_NodeStartup(benchmark::State& state)
{
    for (auto _ : state) {
        if (!runToExit(KELO_NODE_PATH, { "-e", "console.log(42)" }, "42")) {
            state.SkipWithError("node failed");
            break;
        }
    }
}
BENCHMARK(BM_NodeStartup)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A module run on a home that has never seen the program: no settings, no
// table store, no cache. Each run gets a home of its own.
void BM_ProbeRunOnFreshHome(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<Home>();
        state.ResumeTiming();
        const bool ran = runToExit(KELOCLI_PATH, { "--script-dir", home->scripts(), "-m", "probe.js" }, "42");
        state.PauseTiming();
        home.reset();
        state.ResumeTiming();
        if (!ran) {
            state.SkipWithError("the module run failed");
            break;
        }
    }
}
BENCHMARK(BM_ProbeRunOnFreshHome)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A module run on a home whose table store holds the tables: one run before
// commits them, the ones after find them in the store.
void BM_ProbeRunOnStoredHome(benchmark::State& state)
{
    const Home home;
    if (!runToExit(KELOCLI_PATH, { "--script-dir", home.scripts(), "-m", "commit.js" }, "Success")
        || !runToExit(KELOCLI_PATH, { "--script-dir", home.scripts(), "-m", "probe.js" }, "42")) {
        state.SkipWithError("the tables could not be stored");
        return;
    }
    for (auto _ : state) {
        if (!runToExit(KELOCLI_PATH, { "--script-dir", home.scripts(), "-m", "probe.js" }, "42")) {
            state.SkipWithError("the module run failed");
            break;
        }
    }
}
BENCHMARK(BM_ProbeRunOnStoredHome)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The start-up beside node's in one run: each iteration starts the program and
// then node, and the counter "ratio" is the quotient of their summed times.
// Argument 0: every program run on a fresh home; 1: on a home whose table store
// holds the tables.
void BM_StartupAgainstNode(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const bool stored = state.range(0) == 1;
    const Home storedHome;
    if (stored && !runToExit(KELOCLI_PATH, { "--script-dir", storedHome.scripts(), "-m", "commit.js" }, "Success")) {
        state.SkipWithError("the tables could not be stored");
        return;
    }
    Clock::duration program {};
    Clock::duration node {};
    for (auto _ : state) {
        std::unique_ptr<Home> fresh = stored ? nullptr : std::make_unique<Home>();
        const Home& home = stored ? storedHome : *fresh;
        const auto t0 = Clock::now();
        const bool ran = runToExit(KELOCLI_PATH, { "--script-dir", home.scripts(), "-m", "probe.js" }, "42");
        const auto t1 = Clock::now();
        const bool nodeRan = runToExit(KELO_NODE_PATH, { "-e", "console.log(42)" }, "42");
        const auto t2 = Clock::now();
        if (!ran || !nodeRan) {
            state.SkipWithError(ran ? "node failed" : "the module run failed");
            break;
        }
        program += t1 - t0;
        node += t2 - t1;
    }
    const auto ms = [&](Clock::duration d) {
        return 1e3 * std::chrono::duration<double>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["program_ms"] = ms(program);
    state.counters["node_ms"] = ms(node);
    state.counters["ratio"]
        = std::chrono::duration<double>(program).count() / std::chrono::duration<double>(node).count();
}
BENCHMARK(BM_StartupAgainstNode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The program as a server of the home's modules on a free port, once it
// accepts; -1 (and the benchmark skipped) when it does not come up.
pid_t startServer(benchmark::State& state, const Home& home, std::uint16_t& port)
{
    port = kelo::cli::testing::freePort();
    const pid_t server = spawn({ "--script-dir", home.scripts(), "-s", "-c", "--port", std::to_string(port) }, nullptr);
    bool up = false;
    for (int i = 0; i < 400 && !(up = kelo::cli::testing::accepts(port)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!up) {
        state.SkipWithError("the server did not start");
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        return -1;
    }
    return server;
}

// The request of every measured exchange: the trivial module adds 2 and 3.
std::string trivialRequest()
{
    const std::string body = R"({"modulePath":"trivial.js","functionName":"run","args":[2,3]})";
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One exchange on a new connection; false when it failed or the answer is wrong.
bool exchange(std::uint16_t port, const std::string& request)
{
    const kelo::cli::testing::RawExchange answer = kelo::cli::testing::rawExchange(port, request);
    return answer.connectError == 0 && answer.received.find("\"return\":5") != std::string::npos;
}

void BM_SequentialPostsOnLoopback(benchmark::State& state)
{
    const Home home;
    std::uint16_t port = 0;
    const pid_t server = startServer(state, home, port);
    if (server < 0) {
        return;
    }

    const std::string request = trivialRequest();
    for (auto _ : state) {
        if (!exchange(port, request)) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}
BENCHMARK(BM_SequentialPostsOnLoopback)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// Every client sends `perClient` requests, each on a new connection, one
// after another; the clients run at once. False when an answer was wrong.
bool runClients(std::uint16_t port, int clients, int perClient)
{
    const std::string request = trivialRequest();
    std::atomic<bool> ok { true };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            for (int i = 0; i < perClient && ok; ++i) {
                if (!exchange(port, request)) {
                    ok = false;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return ok;
}

constexpr int requestsPerClient = 25;

void BM_ConcurrentPostsToTheProgram(benchmark::State& state)
{
    const Home home;
    std::uint16_t port = 0;
    const pid_t server = startServer(state, home, port);
    if (server < 0) {
        return;
    }
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!runClients(port, clients, requestsPerClient)) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * clients * requestsPerClient);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}
BENCHMARK(BM_ConcurrentPostsToTheProgram)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_ConcurrentPostsToBeast(benchmark::State& state)
{
    const kelo::bench::BeastServer server;
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!runClients(server.port(), clients, requestsPerClient)) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * clients * requestsPerClient);
}
BENCHMARK(BM_ConcurrentPostsToBeast)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace
