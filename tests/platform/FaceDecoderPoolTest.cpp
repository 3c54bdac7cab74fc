/*
 * Drives the pool from request to answer: requests name a file, a slug and an index, worker
 * threads decode, and each answer arrives in an inbox as the text "slug;index;handle", which the
 * tests take out and parse. A non-zero handle is then looked up in the pool to reach its texture.
 * Tests that depend on timing replace the decode step with one that blocks on a Gate, so they can
 * look at the pool while work is known to be unfinished. WaitUntilIdle comes before the answers
 * are counted, and texture leaks are measured against a live count taken at the start of the test.
 */
#include "platform/FaceDecoderPool.h"

#include <gtest/gtest.h>

#include <charconv>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Debug.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using platform::FaceDecoderPool;
using namespace std::chrono_literals;

namespace {

constexpr const char* kReceiver = "FprTexPtrReceiver";
constexpr auto kWait = 20s;  // a bound, never a timing: the answers come much sooner

struct Answer {
    std::string slug;
    std::int32_t index = -1;
    std::uint32_t handle = 0;
};

// Splits the argument at its first two semicolons: "abc;3;17" gives slug abc, index 3 and handle
// 17. Text with fewer than two fails the expectation and returns the defaults, index -1 and handle
// 0, so the caller's own checks go on without reading out of range.
Answer Parse(const engine::InboxMessage& message) {
    EXPECT_EQ(message.objectName, kReceiver);
    EXPECT_EQ(message.method, "OnTexPtrReceived");
    Answer answer;
    const std::string text = message.argument.value_or("");
    const auto first = text.find(';');
    // Without any semicolon first is npos, and first + 1 wraps round to 0. This search then finds
    // nothing either, so the single check on second covers both malformed cases.
    const auto second = text.find(';', first + 1);
    EXPECT_NE(second, std::string::npos) << text;
    if (second == std::string::npos) return answer;
    answer.slug = text.substr(0, first);
    std::from_chars(text.data() + first + 1, text.data() + second, answer.index);
    std::from_chars(text.data() + second + 1, text.data() + text.size(), answer.handle);
    return answer;
}

// Answers come in the order the workers finish, not the order of the requests, so callers match
// them by slug and index instead of by position.
std::vector<Answer> TakeAnswers(engine::MessageInbox& inbox) {
    std::vector<engine::InboxMessage> messages;
    inbox.TakeAll(messages);
    std::vector<Answer> answers;
    for (const auto& m : messages) answers.push_back(Parse(m));
    return answers;
}

// Holds every decode until the test opens it, so the test decides when answers can exist.
class Gate {
public:
    // Opening is final: open_ is not set back, so later decodes pass without waiting. The flag
    // changes under the mutex because a worker that had just read it as false could otherwise miss
    // the notification and sleep on.
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // The arrival is counted before the wait, which lets WaitForArrivals see workers that are
    // still blocked here. Both kinds of waiter share one condition variable, so each change wakes
    // all of them and each rechecks its own condition.
    void PassWhenOpen() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
    }
    // Returns false if the count is not reached within kWait, so a pool that never starts decoding
    // fails the test instead of hanging it.
    bool WaitForArrivals(int count) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, kWait, [&] { return arrived_ >= count; });
    }
    int Arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
    // Total of decodes that ever reached the gate, including those already let through; it does
    // not go down when a worker leaves.
    int arrived_ = 0;
};

}  // namespace

TEST(FaceDecoderPoolTest, TwelveRequestsGetTwelveAnswersEachNamingItsOwnFace) {
    testsupport::TempDir tmp;
    // Six JPEG and six PNG faces, each with its own size and colour, so a mixed-up answer shows.
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back(tmp.file("abc_" + std::to_string(i)));
        // The largest value is 20 * 11 = 220, which still fits in a byte, so no two faces share a
        // shade.
        const auto shade = static_cast<std::uint8_t>(20 * i);
        ASSERT_TRUE(i < 6 ? testsupport::WriteSolidJpeg(paths.back(), 8 + i, 8, shade, 0, 0)
                          : testsupport::WriteSolidPng(paths.back(), 8 + i, 8, shade, 0, 0));
    }
    engine::MessageInbox inbox;
    // Fewer workers than requests, so faces queue up and may finish out of order.
    FaceDecoderPool pool(inbox, kReceiver, {.threads = 3});
    for (int i = 0; i < 12; ++i) pool.loadImageReturnTexturePtrv2(paths[static_cast<std::size_t>(i)], "abc", i);

    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    const auto answers = TakeAnswers(inbox);
    ASSERT_EQ(answers.size(), 12u);
    std::set<std::int32_t> indices;
    std::set<std::uint32_t> handles;
    for (const auto& a : answers) {
        SCOPED_TRACE(a.index);
        EXPECT_EQ(a.slug, "abc");
        indices.insert(a.index);
        ASSERT_NE(a.handle, 0u);
        handles.insert(a.handle);
        const auto texture = pool.Lookup(a.handle);
        ASSERT_TRUE(texture);
        // Width and shade both follow from the index the request carried: index 3 must lead to a
        // texture 11 wide with a first channel near 60. An answer joined to another request's
        // picture fails here.
        EXPECT_EQ(texture->width(), 8 + a.index);
        // JPEG is lossy, so the shade may come back slightly changed. Neighbouring faces are 20
        // apart, which a tolerance of 3 cannot bridge.
        EXPECT_NEAR(texture->pixels()[0], 20 * a.index, 3);
        EXPECT_EQ(texture->wrap, engine::TextureWrap::Clamp);
    }
    EXPECT_EQ(indices.size(), 12u);
    EXPECT_EQ(handles.size(), 12u);
    EXPECT_TRUE(inbox.Empty());  // exactly once: nothing more comes
}

TEST(FaceDecoderPoolTest, FilesThatCannotBeDecodedAnswerHandleZeroWithAWarning) {
    testsupport::TempDir tmp;
    ASSERT_TRUE(testsupport::WriteSolidPng(tmp.file("good"), 4, 4, 1, 2, 3));
    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("corrupt"), {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'}));
    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("text"), {'n', 'o', 'p', 'e'}));
    // A valid PNG that fails on size alone: it is 80 wide and the pool below allows a side of 64.
    ASSERT_TRUE(testsupport::WriteSolidPng(tmp.file("huge"), 80, 2, 1, 2, 3));
    const std::map<std::string, bool> decodes = {
        {"good", true}, {"corrupt", false}, {"text", false}, {"missing", false}, {"huge", false}};

    engine::ScopedLogCapture log;
    engine::MessageInbox inbox;
    FaceDecoderPool pool(inbox, kReceiver, {.threads = 2, .limits = {.maxSide = 64}});
    std::int32_t index = 0;
    // The map above is walked in name order, so corrupt gets index 0, good 1, huge 2, missing 3
    // and text 4. This table leads from an answer's index back to the file name. No file is ever
    // written for "missing".
    std::map<std::int32_t, std::string> names;
    for (const auto& [name, ok] : decodes) {
        names[index] = name;
        pool.loadImageReturnTexturePtrv2(tmp.file(name), "s", index++);
    }
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    const auto answers = TakeAnswers(inbox);
    ASSERT_EQ(answers.size(), decodes.size());
    for (const auto& a : answers) {
        const std::string& name = names.at(a.index);
        SCOPED_TRACE(name);
        EXPECT_EQ(a.handle != 0, decodes.at(name));
        // Covers handle 0 as well: looking it up must yield no texture.
        EXPECT_EQ(static_cast<bool>(pool.Lookup(a.handle)), decodes.at(name));
        EXPECT_EQ(log->Contains(engine::LogLevel::Warning, tmp.file(name)), !decodes.at(name));
    }
    // One warning for each of the four bad files and none for the good one; a failure logged twice
    // would show here.
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 4u);
}

TEST(FaceDecoderPoolTest, NeverAnswersInsideTheRequestAndDecodesOnNamedWorkers) {
    Gate gate;
    std::mutex seenMutex;
    std::set<std::string> threadNames;
    std::set<std::thread::id> threadIds;
    engine::MessageInbox inbox;
    FaceDecoderPool pool(inbox, kReceiver,
                         {.threads = 2, .decode = [&](const std::string&, std::string&) {
                              {
                                  // Both workers can be in this function at once, so the sets need
                                  // a lock. The inner block gives it up before the gate; a worker
                                  // that kept it while blocked would stop the second from
                                  // arriving, and the wait for two arrivals would fail.
                                  std::lock_guard lock(seenMutex);
                                  threadNames.insert(platform::WorkerThread::CurrentName());
                                  threadIds.insert(std::this_thread::get_id());
                              }
                              gate.PassWhenOpen();
                              return engine::Texture::Solid(1, 1, 0, 0, 0);
                          }});

    // The gate is still shut, so no decode can finish during this loop. An answer seen here could
    // only have been posted by the request call itself.
    for (int i = 0; i < 4; ++i) {
        pool.loadImageReturnTexturePtrv2("face", "x", i);
        EXPECT_TRUE(inbox.Empty()) << "answered inside request " << i;
    }
    ASSERT_TRUE(gate.WaitForArrivals(2));  // both workers are decoding, none may answer yet
    EXPECT_TRUE(inbox.Empty());
    // A wait of zero just asks whether the pool is idle now; with two decodes held and two
    // requests behind them it must say no.
    EXPECT_FALSE(pool.WaitUntilIdle(0ms));

    gate.Open();
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    EXPECT_EQ(TakeAnswers(inbox).size(), 4u);
    std::lock_guard lock(seenMutex);
    EXPECT_FALSE(threadIds.contains(std::this_thread::get_id()));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // name begins with the prefix, whatever follows it.
    for (const auto& name : threadNames) EXPECT_EQ(name.rfind("FaceDecoder", 0), 0u) << name;
}

TEST(FaceDecoderPoolTest, RequestsFromManyThreadsAreEachAnsweredOnce) {
    engine::MessageInbox inbox;
    FaceDecoderPool pool(inbox, kReceiver,
                         {.threads = 3, .decode = [](const std::string&, std::string&) {
                              return engine::Texture::Solid(1, 1, 0, 0, 0);
                          }});
    {
        // A jthread joins when destroyed, so leaving this block guarantees that all 4 * 25 = 100
        // requests have been made. Waiting for idle earlier could succeed in a gap between two
        // requests.
        std::vector<std::jthread> callers;
        for (int t = 0; t < 4; ++t) {
            callers.emplace_back([&pool, t] {
                for (int i = 0; i < 25; ++i) pool.loadImageReturnTexturePtrv2("f", "t" + std::to_string(t), i);
            });
        }
    }
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    std::map<std::pair<std::string, std::int32_t>, int> seen;
    std::set<std::uint32_t> handles;
    for (const auto& a : TakeAnswers(inbox)) {
        // Slugs t0 to t3 and indices 0 to 24 make 100 distinct keys. A lost answer lowers the
        // number of keys and a doubled one raises a count above 1.
        ++seen[{a.slug, a.index}];
        handles.insert(a.handle);
    }
    EXPECT_EQ(seen.size(), 100u);
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key.first << " " << key.second;
    EXPECT_EQ(handles.size(), 100u);
    EXPECT_FALSE(handles.contains(0));
}

TEST(FaceDecoderPoolTest, DeleteAllReleasesEveryTextureAndHandlesAreNotReused) {
    // The live count is shared by the whole process, so the test compares with this starting value
    // and not with zero.
    const auto liveBefore = engine::Texture::LiveCount();
    engine::MessageInbox inbox;
    FaceDecoderPool pool(inbox, kReceiver,
                         {.threads = 2, .decode = [](const std::string&, std::string&) {
                              return engine::Texture::Solid(4, 4, 0, 0, 0);
                          }});
    for (int i = 0; i < 12; ++i) pool.loadImageReturnTexturePtrv2("f", "a", i);
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    std::set<std::uint32_t> first;
    for (const auto& a : TakeAnswers(inbox)) first.insert(a.handle);
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(engine::Texture::LiveCount(), liveBefore + 12);
    EXPECT_EQ(pool.TextureCount(), 12u);

    pool.DeleteAllTexturePtr();
    EXPECT_EQ(engine::Texture::LiveCount(), liveBefore);
    EXPECT_EQ(pool.TextureCount(), 0u);
    for (auto handle : first) EXPECT_FALSE(pool.Lookup(handle));

    // A holder keeps its texture alive past the release; the registry lets go all the same.
    for (int i = 0; i < 12; ++i) pool.loadImageReturnTexturePtrv2("f", "b", i);
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    const auto second = TakeAnswers(inbox);
    ASSERT_EQ(second.size(), 12u);
    // A reused number would let somebody who kept an old handle reach a different face after the
    // release.
    for (const auto& a : second) EXPECT_FALSE(first.contains(a.handle)) << a.handle;
    auto held = pool.Lookup(second[0].handle);
    pool.DeleteAllTexturePtr();
    // The registry is empty, but the pointer in held still owns one of the twelve textures;
    // dropping it below brings the count back to the start.
    EXPECT_EQ(engine::Texture::LiveCount(), liveBefore + 1);
    held.reset();
    EXPECT_EQ(engine::Texture::LiveCount(), liveBefore);
}

TEST(FaceDecoderPoolTest, StoppingDropsQueuedWorkAndAnswersNothingMore) {
    const auto liveBefore = engine::Texture::LiveCount();
    Gate gate;
    // Both objects sit on the heap so that the pool can be destroyed first while the inbox, which
    // it uses by reference, stays alive to be inspected.
    auto inbox = std::make_unique<engine::MessageInbox>();
    auto pool = std::make_unique<FaceDecoderPool>(
        *inbox, kReceiver, FaceDecoderPool::Options{.threads = 1, .decode = [&](const std::string&, std::string&) {
            gate.PassWhenOpen();
            return engine::Texture::Solid(1, 1, 0, 0, 0);
        }});
    for (int i = 0; i < 5; ++i) pool->loadImageReturnTexturePtrv2("f", "a", i);
    ASSERT_TRUE(gate.WaitForArrivals(1));

    // The worker is held inside its first decode while the pool stops.
    pool->Stop();
    // Stop has returned although the worker is still held in its decode, so it does not wait for
    // running work. A request made from here on is dropped without an answer.
    pool->loadImageReturnTexturePtrv2("f", "late", 0);
    // The gate has to open before the pool is destroyed: destruction joins the worker, and the
    // worker cannot leave its decode until then.
    gate.Open();
    pool.reset();

    EXPECT_EQ(gate.Arrived(), 1);  // the queued and the late requests were never decoded
    // Even the decode that was under way when the pool stopped posts no message, and the live
    // count shows that its texture is freed as well.
    EXPECT_TRUE(inbox->Empty());
    EXPECT_EQ(engine::Texture::LiveCount(), liveBefore);
}

TEST(FaceDecoderPoolTest, DestroyingWhileDecodingJoinsTheWorkers) {
    Gate gate;
    auto inbox = std::make_unique<engine::MessageInbox>();
    auto pool = std::make_unique<FaceDecoderPool>(
        *inbox, kReceiver, FaceDecoderPool::Options{.threads = 2, .decode = [&](const std::string&, std::string&) {
            gate.PassWhenOpen();
            return engine::Texture::Solid(1, 1, 0, 0, 0);
        }});
    for (int i = 0; i < 6; ++i) pool->loadImageReturnTexturePtrv2("f", "a", i);
    ASSERT_TRUE(gate.WaitForArrivals(2));
    // Destruction waits for workers that the gate still holds, so it runs on a thread of its own
    // while this one opens the gate. Calling reset here first would block for good.
    std::jthread closer([&] { pool.reset(); });
    gate.Open();
    closer.join();
    // Whether the two decodes finished before the pool stopped is up to the scheduler; the
    // workers are joined either way, so the inbox can go now (a later post would be caught).
    std::vector<engine::InboxMessage> messages;
    inbox->TakeAll(messages);
    EXPECT_LE(messages.size(), 6u);
    inbox.reset();
}

TEST(FaceDecoderPoolTest, FacesInFlightStayWithinTheMemoryBound) {
    testsupport::TempDir tmp;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(tmp.file("face_" + std::to_string(i)));
        ASSERT_TRUE(testsupport::WriteSolidPng(paths.back(), 64, 64, 10, 20, 30));
    }
    // One face takes 64 * 64 * 4 = 16384 bytes. The bound of two faces is 32768, so a third would
    // bring the total to 49152 and has to wait.
    const std::uint64_t faceBytes = 64 * 64 * 4;
    Gate gate;
    engine::MessageInbox inbox;
    FaceDecoderPool pool(inbox, kReceiver,
                         {.threads = 3,
                          .decode =
                              [&](const std::string& path, std::string& error) {
                                  gate.PassWhenOpen();
                                  return platform::ImageDecoder::DecodeFile(path, error);
                              },
                          .maxPixelBytesInFlight = 2 * faceBytes});
    for (int i = 0; i < 3; ++i) pool.loadImageReturnTexturePtrv2(paths[static_cast<std::size_t>(i)], "m", i);

    // Every request is taken: two decode, the third waits for room.
    ASSERT_TRUE(gate.WaitForArrivals(2));
    const auto until = std::chrono::steady_clock::now() + kWait;
    // The third worker may not have taken its request yet when two have arrived. The loop ends
    // once arrived plus waiting makes 3, so the exact checks below do not race with it; the
    // deadline keeps a broken pool from looping forever.
    while (gate.Arrived() + static_cast<int>(pool.WaitingForMemory()) < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    EXPECT_EQ(pool.WaitingForMemory(), 1u);
    // The waiting face has not reached the gate, which shows that room is claimed before decoding
    // starts and not after.
    EXPECT_EQ(gate.Arrived(), 2);

    gate.Open();
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    const auto answers = TakeAnswers(inbox);
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& a : answers) EXPECT_NE(a.handle, 0u);
    // The third face got in once an earlier one had given its room back.
    EXPECT_EQ(gate.Arrived(), 3);
}

TEST(FaceDecoderPoolTest, AFaceLargerThanTheBoundStillDecodesAlone) {
    testsupport::TempDir tmp;
    const std::string path = tmp.file("big");
    ASSERT_TRUE(testsupport::WriteSolidPng(path, 64, 64, 1, 2, 3));
    engine::MessageInbox inbox;
    // Each face needs 16384 bytes against a bound of 100. A bound applied without exception would
    // leave both requests waiting forever, so the idle wait below would time out.
    FaceDecoderPool pool(inbox, kReceiver, {.threads = 2, .maxPixelBytesInFlight = 100});
    pool.loadImageReturnTexturePtrv2(path, "b", 0);
    pool.loadImageReturnTexturePtrv2(path, "b", 1);
    ASSERT_TRUE(pool.WaitUntilIdle(kWait));
    const auto answers = TakeAnswers(inbox);
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& a : answers) EXPECT_NE(a.handle, 0u);
}
