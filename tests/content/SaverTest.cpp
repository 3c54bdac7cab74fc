#include "content/Saver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "support/TempDir.h"

using namespace content;

namespace {

// Notes the thread of the writer's warning, and holds the writer there until
// the test lets it go (never the test's own thread, which would deadlock).
class GateSink final : public engine::LogSink {
public:
    explicit GateSink(std::shared_future<void> gate) : gate_(std::move(gate)) {}
    void Write(engine::LogLevel, std::string_view text) override {
        if (text.find("Saver:SaveData") == std::string_view::npos) return;
        writer_.set_value(std::this_thread::get_id());
        if (std::this_thread::get_id() != test_) gate_.wait_for(std::chrono::seconds(30));
    }
    std::future<std::thread::id> writer() { return writer_.get_future(); }

private:
    const std::thread::id test_ = std::this_thread::get_id();
    std::shared_future<void> gate_;
    std::promise<std::thread::id> writer_;
};

}  // namespace

TEST(SaverTest, WritesOnItsOwnThreadAndTellsWhenDone) {
    testsupport::TempDir dir;
    std::string bytes("with\0zero", 9);
    Saver::Save(dir.file("out.bin"), bytes);
    Saver::WaitForWrites();
    EXPECT_TRUE(Saver::hasSaved);
    EXPECT_EQ(platform::AtomicFile::Read(dir.file("out.bin")).bytes, bytes);

    Saver::Save(dir.file("out.bin"), "shorter");
    Saver::WaitForWrites();
    EXPECT_EQ(platform::AtomicFile::Read(dir.file("out.bin")).bytes, "shorter");

    // A failed write: Save returns while the writer is held inside it, on a
    // thread that is not the caller's.
    std::promise<void> release;
    auto sink = std::make_shared<GateSink>(release.get_future().share());
    auto writer = sink->writer();
    engine::Debug::AddSink(sink);
    Saver::Save(dir.file("missing-folder/out.bin"), "x");
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(writer.get(), std::this_thread::get_id());
    EXPECT_FALSE(Saver::hasSaved);
    release.set_value();
    Saver::WaitForWrites();
    engine::Debug::RemoveSink(sink);
    EXPECT_FALSE(Saver::hasSaved);
}
