/*
 * Checks which records the nklog sinks let through from spdlog's default logger, how the lines
 * look and where they land. The tests share this one process-wide logger, so the fixture removes
 * its sinks after each test, and a test that adds several in turn clears them in between. What a
 * sink does is made visible by capturing file descriptors, by recording messages in an object that
 * outlives the sink, or by reading back a stream or a temporary file. Time stamps differ from run
 * to run, so the checks strip them or search for the text behind them.
 */
#include <nkcore/nklog/nklog.h>

#include <gtest/gtest.h>
#include <spdlog/common.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Redirects a file descriptor of the process into a temporary file, so that
// what spdlog really writes to standard output or error can be read back.
class FdCapture {
public:
    explicit FdCapture(int fd)
        : m_fd(fd)
        , m_file(std::tmpfile())
    {
        // Text still buffered from before must go to the old target now, or it would turn up in
        // the capture.
        std::fflush(nullptr);
        // The duplicate keeps the old target open. dup2 then points the same descriptor number at
        // the temporary file, so code that writes to that number needs no change.
        m_saved = ::dup(m_fd);
        ::dup2(::fileno(m_file), m_fd);
    }
    // A copy would close the same file and the same saved descriptor a second time.
    FdCapture(const FdCapture&) = delete;
    FdCapture& operator=(const FdCapture&) = delete;
    ~FdCapture()
    {
        // Does nothing if text() has already ended the redirection; otherwise, say after an
        // exception, it puts the descriptor back. The file goes last, since the descriptor refers
        // to it until then.
        restore();
        std::fclose(m_file);
    }

    // Ends the redirection and returns what was written meanwhile.
    std::string text()
    {
        restore();
        std::string result;
        // The redirected descriptor shares its file position with m_file, so the writes have left
        // it at the end.
        std::rewind(m_file);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) {
            result.append(buffer, n);
        }
        return result;
    }

private:
    void restore()
    {
        // m_saved doubles as the flag for an active redirection: -1 means it has ended, which
        // makes a second call harmless.
        if (m_saved >= 0) {
            // Flushes before switching back, or text still in a stdio buffer would go to the real
            // output and be missing from the capture.
            std::fflush(nullptr);
            ::dup2(m_saved, m_fd);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    int m_fd;
    std::FILE* m_file;
    int m_saved = -1;
};

struct Output {
    std::string out;
    std::string err;
};

// Redirects both descriptors at once, so a line on the wrong stream is noticed too. If the call
// throws, the destructors still restore them.
template <class F> Output captured(F&& logSomething)
{
    FdCapture out(STDOUT_FILENO);
    FdCapture err(STDERR_FILENO);
    logSomething();
    return { out.text(), err.text() };
}

// The line without its leading "[2024-01-31 12:34:56.789] ", or a text that
// says the stamp is missing.
std::string withoutTimeStamp(const std::string& line)
{
    // In the shape a d stands for a digit and other characters for themselves, 26 in total. The
    // length is compared first, so the loop does not read past a short line.
    constexpr std::string_view shape = "[dddd-dd-dd dd:dd:dd.ddd] ";
    bool stamped = line.size() >= shape.size();
    for (std::size_t i = 0; stamped && i < shape.size(); ++i) {
        const char c = line[i];
        stamped = shape[i] == 'd' ? (c >= '0' && c <= '9') : c == shape[i];
    }
    return stamped ? line.substr(shape.size()) : "no time stamp: " + line;
}

// Splits after every "\n"; a last piece without a line end is kept as it is.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        // The line end stays with its piece: "a\nb" gives "a\n" and "b", and a final "\n" adds no
        // empty piece.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        result.push_back(text.substr(begin, next - begin));
        begin = next;
    }
    return result;
}

// Shared between the test and the sink, so the test can still read it, destroyed included, once
// the sink is gone.
struct Received {
    std::vector<nklog::Message> messages;
    int flushes = 0;
    bool destroyed = false;
};

// Records what it receives; deliberately unsynchronised, the sink must
// serialise the calls.
class RecordingSink : public nklog::CustomSink {
public:
    explicit RecordingSink(std::shared_ptr<Received> received)
        : m_received(std::move(received))
    {
    }
    // Members are still alive in a destructor's body, so m_received can be written here.
    ~RecordingSink() override { m_received->destroyed = true; }
    void log(const nklog::Message& message) override { m_received->messages.push_back(message); }
    void flush() override { ++m_received->flushes; }

private:
    std::shared_ptr<Received> m_received;
};

// The sink is handed over for good; the test keeps just the record. The level is a plain int, so
// tests can pass numbers that spdlog has no level for.
std::shared_ptr<Received> addRecordingSink(int level)
{
    auto received = std::make_shared<Received>();
    nklog::addCustomSink(std::make_unique<RecordingSink>(received), level);
    return received;
}

std::size_t sinkCount()
{
    return spdlog::default_logger_raw()->sinks().size();
}

class NklogTest : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a sink left by one test does not receive the
    // records of the next.
    void TearDown() override { nklog::clearDefaultLoggerSinks(); }
};

// Runs first in its own process under ctest, so it sees the state that the
// static initialisation left.
TEST_F(NklogTest, BeforeMainTheDefaultLoggerPassesEverythingAndWritesNowhere)
{
    // With the logger at trace, the choice of records is left to the level of each sink.
    EXPECT_EQ(spdlog::default_logger_raw()->level(), spdlog::level::trace);
    EXPECT_EQ(spdlog::get_level(), spdlog::level::trace);
    EXPECT_EQ(sinkCount(), 0u);

    auto later = std::make_shared<spdlog::logger>("later");
    spdlog::initialize_logger(later);
    EXPECT_EQ(later->level(), spdlog::level::trace);
    // initialize_logger also registers the logger; dropping it takes the name out of the registry
    // again.
    spdlog::drop("later");

    const Output output = captured([] {
        spdlog::info("lost {}", 1);
        spdlog::critical("lost {}", 2);
    });
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "");
}

TEST_F(NklogTest, StandardErrorSinkAtDebugWritesPlainLinesToStandardErrorOnly)
{
    nklog::addConsoleSink(nklog::ConsoleStream::stdErr, spdlog::level::debug);
    const Output output = captured([] {
        spdlog::trace("hidden trace");
        spdlog::debug("visible {}", "debug");
        spdlog::error("visible {}", 42);
    });

    EXPECT_EQ(output.out, "");
    // Trace is dropped; the stream is no terminal, so no colour codes; the
    // platform's line end.
    const std::vector<std::string> written = lines(output.err);
    ASSERT_EQ(written.size(), 2u) << output.err;
    EXPECT_EQ(withoutTimeStamp(written[0]), "[debug] visible debug\n");
    EXPECT_EQ(withoutTimeStamp(written[1]), "[error] visible 42\n");
}

TEST_F(NklogTest, ConsoleStreamChoosesTheDescriptor)
{
    struct Case {
        int stream;
        bool toStdout;
        bool toStderr;
    };
    const Case cases[] = { { 0, true, false }, { 1, false, true }, { 2, false, false }, { -1, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        // The cast also brings in 2 and -1, which name neither stream and must add no sink.
        nklog::addConsoleSink(static_cast<nklog::ConsoleStream>(c.stream), spdlog::level::trace);
        EXPECT_EQ(sinkCount(), (c.toStdout || c.toStderr) ? 1u : 0u);
        const Output output = captured([] { spdlog::warn("where"); });
        EXPECT_EQ(output.out.find("where") != std::string::npos, c.toStdout) << output.out;
        EXPECT_EQ(output.err.find("where") != std::string::npos, c.toStderr) << output.err;
        // Sinks add up, so without this the second round would count two and still write to the
        // first stream.
        nklog::clearDefaultLoggerSinks();
    }
}

TEST_F(NklogTest, LevelsAboveOffTurnTheSinkOff)
{
    // spdlog's levels run from 0 for trace to 6 for off. Numbers outside, -1 included, must turn
    // the sink off; compared as it stands, -1 would let everything through.
    for (const int level : { 6, 7, 100, -1 }) {
        SCOPED_TRACE(level);
        const auto received = addRecordingSink(level);
        EXPECT_EQ(spdlog::default_logger_raw()->sinks().back()->level(), spdlog::level::off);
        spdlog::critical("dropped");
        EXPECT_TRUE(received->messages.empty());
        nklog::clearDefaultLoggerSinks();
    }
    const auto received = addRecordingSink(spdlog::level::critical);
    spdlog::critical("kept");
    EXPECT_EQ(received->messages.size(), 1u);
}

TEST_F(NklogTest, CustomSinkReceivesOneFormattedMessagePerAcceptedRecord)
{
    const auto received = addRecordingSink(spdlog::level::info);
    spdlog::trace("no");
    spdlog::debug("no");
    spdlog::info("n={}", 1);
    spdlog::warn("n={}", 2);
    spdlog::error("n={}", 3);
    spdlog::critical("n={}", 4);
    // A record at level off passes a sink that is not off; the receiver sees critical.
    spdlog::log(spdlog::level::off, "n={}", 5);
    // Only this record carries a source location, so only its line gets the bracket with file and
    // line number, the file without its directory.
    spdlog::default_logger_raw()->log(
        spdlog::source_loc { "/some/dir/origin.cpp", 17, "f" }, spdlog::level::info, "located");

    struct Expected {
        std::int32_t level;
        std::string text;
    };
    // The numbers are spdlog's levels, from 2 for info to 5 for critical. The record logged at off
    // arrives as 5, though its text still says "[off]".
    const Expected expected[] = { { 2, "[info] n=1\n" }, { 3, "[warning] n=2\n" }, { 4, "[error] n=3\n" },
        { 5, "[critical] n=4\n" }, { 5, "[off] n=5\n" }, { 2, "[info] [origin.cpp:17] located\n" } };
    ASSERT_EQ(received->messages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received->messages[i].level, expected[i].level);
        EXPECT_EQ(withoutTimeStamp(received->messages[i].text), expected[i].text);
    }

    spdlog::default_logger_raw()->flush();
    // Exactly one also shows that logging by itself, even at critical, has not flushed the sink.
    EXPECT_EQ(received->flushes, 1);

    // The sink owns the receiver: releasing the sink destroys it.
    EXPECT_FALSE(received->destroyed);
    nklog::clearDefaultLoggerSinks();
    EXPECT_TRUE(received->destroyed);
}

TEST_F(NklogTest, CustomSinkSerialisesLogCallsFromManyThreads)
{
    const auto received = addRecordingSink(spdlog::level::trace);
    constexpr int threadCount = 4;
    constexpr int perThread = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value, because the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                spdlog::info("thread {} line {}", t, i);
            }
        });
    }
    // The record has no lock of its own, so it is read only after the threads have ended.
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(received->messages.size(), std::size_t { threadCount * perThread });
    // Whole lines, and each thread's lines in the order it logged them.
    int nextLine[threadCount] = {};
    for (const nklog::Message& m : received->messages) {
        const std::string text = withoutTimeStamp(m.text);
        const std::string prefix = "[info] thread ";
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
        const int t = text[prefix.size()] - '0';
        ASSERT_TRUE(t >= 0 && t < threadCount) << text;
        // Threads may interleave freely, but a thread's own lines must count up from 0 without a
        // gap, so a lost, doubled or torn line fails here.
        ASSERT_EQ(text, prefix + std::to_string(t) + " line " + std::to_string(nextLine[t]++) + "\n");
    }
}

TEST_F(NklogTest, OstreamSinkWritesAcceptedLevelsToTheStream)
{
    std::ostringstream stream;
    // The stream ends with the test body, before TearDown removes the sink, so nothing may be
    // logged in between.
    nklog::addOstreamSink(stream, spdlog::level::warn);
    spdlog::info("quiet");
    spdlog::warn("loud {}", 1);
    const std::string text = stream.str();
    EXPECT_EQ(text.find("quiet"), std::string::npos);
    // The search text starts with the bracket that closes the time stamp, so the stamp itself need
    // not be known.
    EXPECT_NE(text.find("] [warning] loud 1\n"), std::string::npos) << text;
}

class TempFile {
public:
    // The process id keeps test processes that run at the same time apart. The constructor creates
    // no file; it removes one left by an earlier process with the same id.
    explicit TempFile(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".log"))
    {
        std::filesystem::remove(m_path);
    }
    // A copy would delete the file while the other object still uses it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::filesystem::remove(m_path); }

    std::string path() const { return m_path.string(); }
    std::string contents() const
    {
        // Binary mode returns the bytes as they are on disk; a file that cannot be opened reads as
        // empty.
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::filesystem::path m_path;
};

TEST_F(NklogTest, FileSinkAppendsToAnExistingFile)
{
    const TempFile file("nklog-append");
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the sink opens it.
    std::ofstream(file.path(), std::ios::binary) << "earlier run\n";

    nklog::addFileSink(file.path(), spdlog::level::info);
    spdlog::debug("skipped");
    spdlog::info("first");
    // Releases the sink so that the next call opens the file anew, which must keep both the text
    // from before and "first".
    nklog::clearDefaultLoggerSinks();
    nklog::addFileSink(file.path(), spdlog::level::info);
    spdlog::info("second");
    nklog::clearDefaultLoggerSinks();

    const std::string text = file.contents();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(text.rfind("earlier run\n", 0), 0u) << text;
    const auto first = text.find("] [info] first\n");
    const auto second = text.find("] [info] second\n");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_EQ(text.find("skipped"), std::string::npos);
}

TEST_F(NklogTest, FileSinkThatCannotBeOpenedThrowsAndAddsNothing)
{
    // A plain file where a directory should be: the log file cannot be created.
    const TempFile blocker("nklog-blocker");
    std::ofstream(blocker.path()) << "x";
    EXPECT_THROW(nklog::addFileSink(blocker.path() + "/sub/y.log", spdlog::level::info), spdlog::spdlog_ex);
    // The failed call must not leave a sink without a file attached to the logger.
    EXPECT_EQ(sinkCount(), 0u);
}

} // namespace
