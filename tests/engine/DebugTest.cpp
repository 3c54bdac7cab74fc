/*
 * Tests logging through Debug and its sinks. One test sends single messages to a capture sink to
 * check levels, the minimum level and the parsing of level names. The other has several threads
 * write to a file, the console and a capture sink at once, then reads the text back and checks it
 * line by line. Sinks and the minimum level are shared by the whole process, so a test must put
 * back what it changes.
 */
#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

using namespace engine;

TEST(DebugTest, CaptureSinkSeesLevelsAndMinimum) {
    ScopedLogCapture capture;
    Debug::Log("Company:ParseJSON: Error parsing modified date: ");
    Debug::LogWarning("w");
    Debug::LogError("e");
    EXPECT_TRUE(capture->Contains(LogLevel::Log, "Company:ParseJSON"));
    EXPECT_EQ(capture->Count(LogLevel::Warning), 1u);
    EXPECT_EQ(capture->Count(LogLevel::Error), 1u);
    Debug::SetMinimumLevel(LogLevel::Warning);
    Debug::Log("dropped");
    // Restored so that plain Log messages get through again in later tests. A message dropped
    // earlier does not come back.
    Debug::SetMinimumLevel(LogLevel::Log);
    EXPECT_FALSE(capture->Contains("dropped"));
    LogLevel level;
    EXPECT_TRUE(ParseLogLevel("Warning", level));
    EXPECT_EQ(level, LogLevel::Warning);
    EXPECT_FALSE(ParseLogLevel("loud", level));
}

namespace {

// Every line once, whole, and each thread's lines in the order it wrote them.
void ExpectWholeLines(const std::string& text, int threads, int lines) {
    // Entry t holds the line number expected next from thread t.
    std::vector<int> next(static_cast<std::size_t>(threads), 0);
    std::istringstream in(text);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        char tail = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "[warning] thread %d line %d%c", &t, &i, &tail), 2) << line;
        // t becomes an index below, so a number out of range has to end the check here.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]) << line;
        // Continuing from the number read, not from the one expected, makes a single lost line
        // report one failure instead of one for every line after it.
        next[static_cast<std::size_t>(t)] = i + 1;
        ++count;
    }
    // Finds lines missing from the end of a thread's output, which the order check cannot notice.
    EXPECT_EQ(count, threads * lines);
}

}  // namespace

TEST(DebugTest, SeveralThreadsLogWholeLinesThroughTheConsoleAndFileSinks) {
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    testsupport::TempDir dir;
    const std::string path = dir.file("zirko.log");
    auto file = std::make_shared<FileLogSink>(path);
    // Checked before the file and console sinks are added, because a failure returns from the test
    // and would leave them registered.
    ASSERT_TRUE(file->IsOpen());
    auto console = std::make_shared<ConsoleLogSink>();
    ScopedLogCapture capture;
    Debug::AddSink(file);
    Debug::AddSink(console);
    testing::internal::CaptureStderr();
    {
        // The destructor of the vector joins the threads, so the writing is over when this block
        // ends and the captured text can be read.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    Debug::LogWarning("thread " + std::to_string(t) + " line " + std::to_string(i));
                }
            });
        }
        // Sinks come and go meanwhile; the writers never see a half-changed list.
        writers.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                auto passing = std::make_shared<CaptureLogSink>();
                Debug::AddSink(passing);
                Debug::RemoveSink(passing);
            }
        });
    }
    const std::string console_text = testing::internal::GetCapturedStderr();
    Debug::RemoveSink(console);
    Debug::RemoveSink(file);
    // Gives up the test's own reference, so that the sink can close its file before the file is
    // read back.
    file.reset();

    std::ifstream in(path);
    std::stringstream file_text;
    file_text << in.rdbuf();
    {
        SCOPED_TRACE("file");
        ExpectWholeLines(file_text.str(), kThreads, kLines);
    }
    {
        SCOPED_TRACE("console");
        ExpectWholeLines(console_text, kThreads, kLines);
    }
    // The third sink must also have seen 6 * 300 = 1800 warnings, however often the list changed
    // meanwhile.
    EXPECT_EQ(capture->Count(LogLevel::Warning), static_cast<std::size_t>(kThreads * kLines));
}
