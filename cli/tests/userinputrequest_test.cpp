// A script's request for user input is answered at once, without a result.
#include "clifsmowner.h"
#include "serverconnection.h"

#include <kelo/testing/timefactor.h>

#include <QMutex>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kelo::cli {
namespace {

TEST(UserInputRequest, TheWaitingScriptIsWokenWithoutAResult)
{
    QMutex mutex;
    QWaitCondition condition;
    std::atomic<bool> answered = false;
    // The asking side locks before it asks, so the wake-up cannot come early.
    mutex.lock();
    std::thread frontEnd([&] {
        answerUserInputRequest(&mutex, &condition);
        answered = true;
    });
    EXPECT_TRUE(condition.wait(&mutex, kelo::testing::scaledSeconds(20) * 1000));
    mutex.unlock();
    frontEnd.join();
    EXPECT_TRUE(answered);
}

TEST(ServerPort, OutOfRangeFallsBackInsteadOfWrapping)
{
    EXPECT_EQ(serverPort(std::nullopt), 8193);
    EXPECT_EQ(serverPort(1), 1);
    EXPECT_EQ(serverPort(65535), 65535);
    EXPECT_EQ(serverPort(0), 8193);
    EXPECT_EQ(serverPort(-1), 8193);
    EXPECT_EQ(serverPort(70000), 8193);
}

} // namespace
} // namespace kelo::cli
