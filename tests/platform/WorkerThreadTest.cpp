/*
 * Checks how a worker thread's name is shortened and how its life ends. A body may take a stop
 * token or nothing. Destroying the thread asks the body to stop and waits for it, and the tests
 * rely on that when they look at results after the inner blocks.
 */
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

using platform::WorkerThread;

TEST(WorkerThreadTest, NamesAreCutToFifteenBytesOnCharacterBoundaries) {
    // In the fourth name 14 bytes come before the two-byte letter, so a cut at 15 would split it
    // and the whole letter goes. In the fifth, 13 + 2 makes exactly 15, so the letter stays and
    // only the x is lost.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"FaceDecoder0", "FaceDecoder0"},
        {"exactly15chars!", "exactly15chars!"},
        {"SixteenCharName!", "SixteenCharName"},
        {"FourteenChars_\xC3\xA9", "FourteenChars_"},  // a two-byte letter at bytes 15 and 16
        {"ThirteenChar_\xC3\xA9x", "ThirteenChar_\xC3\xA9"},
        {"", ""},
    };
    for (const auto& [name, fitted] : names) EXPECT_EQ(WorkerThread::FitName(name), fitted) << name;
}

TEST(WorkerThreadTest, TheBodyRunsUnderItsNameAndStopsWhenTheThreadIsDestroyed) {
    std::promise<std::string> shortName;
    std::promise<std::string> longName;
    {
        WorkerThread a("HeatmapSampler", [&] { shortName.set_value(WorkerThread::CurrentName()); });
        WorkerThread b("a name far longer than fifteen", [&](std::stop_token) {
            longName.set_value(WorkerThread::CurrentName());
        });
    }
    EXPECT_EQ(shortName.get_future().get(), "HeatmapSampler");
    EXPECT_EQ(longName.get_future().get(), "a name far long");

    std::atomic<bool> stopped{false};
    {
        WorkerThread waiter("Waiter", [&](std::stop_token token) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            // The predicate is never true, so only a stop request can end this wait. The overload
            // taking a token exists on condition_variable_any, not on condition_variable.
            cv.wait(lock, token, [] { return false; });
            stopped = token.stop_requested();
        });
        EXPECT_TRUE(waiter.Joinable());
    }  // would hang here if destruction did not ask the body to stop
    EXPECT_TRUE(stopped);
}
