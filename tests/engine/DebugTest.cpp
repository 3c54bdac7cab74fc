#include "engine/Debug.h"

#include <gtest/gtest.h>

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
    Debug::SetMinimumLevel(LogLevel::Log);
    EXPECT_FALSE(capture->Contains("dropped"));
    LogLevel level;
    EXPECT_TRUE(ParseLogLevel("Warning", level));
    EXPECT_EQ(level, LogLevel::Warning);
    EXPECT_FALSE(ParseLogLevel("loud", level));
}
