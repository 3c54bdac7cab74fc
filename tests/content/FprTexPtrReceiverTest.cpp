/*
 * Runs face loads against a scripted decoder and checks how the receiver counts the answers. An
 * answer is a text of slug, face index and texture handle separated by semicolons; it waits in the
 * engine's inbox until a frame delivers it to the receiver object. The outcome is read from the
 * static state of TexUtils and from the callbacks noted in calls.
 */
#include "content/FprTexPtrReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "FaceLoadFixture.h"

using content::TexUtils;

namespace {

class FprTexPtrReceiverTest : public contenttest::FaceLoadTest {};

// Eleven good answers and one odd one: the load must not complete with a face missing.
TEST_F(FprTexPtrReceiverTest, AnswersThatNameNoFaceOfThisLoadNeverComplete) {
    struct Case {
        const char* name;
        std::string answer;  // in place of the answer to face 11; "" = a real answer for face 3 again
        bool warns;
        bool endsFalse;  // the twelfth answer named no face: it can never complete
    };
    // A foreign slug or a repeated face is passed over silently and leaves the load open. A
    // malformed answer or an index outside 0 to 11 warns and ends the load as incomplete. An
    // unknown handle warns too, but its index is valid, so face 11 can still be answered.
    const Case cases[] = {
        {"foreign slug", "other;11;7", false, false},
        {"repeated index", "", false, false},
        {"index past the faces", "r;12;7", true, true},
        {"negative index", "r;-1;7", true, true},
        {"index not a number", "r;x;7", true, true},
        {"handle not a number", "r;11;abc", true, true},
        {"two fields", "r;11", true, true},
        {"index with trailing text", "r;11x;7", true, true},
        {"unknown handle", "r;11;999999", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        decoder.ClearRequests();
        StartLoad("r", Faces("r"));
        Frame();
        ASSERT_EQ(decoder.Requests().size(), 12u);
        for (std::size_t i = 0; i < 11; ++i) decoder.Answer(i);
        engine::ScopedLogCapture log;
        if (c.answer.empty()) {
            decoder.Answer(3);
        } else {
            decoder.AnswerRaw(c.answer);
        }
        // The first frame delivers the twelve waiting answers; the second gives a load that
        // wrongly counts itself finished time to call back.
        Frames(2);
        EXPECT_FALSE(TexUtils::hasLoaded);
        EXPECT_EQ(TexUtils::numTexLoaded, 11);
        EXPECT_EQ(log->Count(engine::LogLevel::Warning) > 0, c.warns);
        if (c.endsFalse) {
            EXPECT_EQ(calls, (std::vector<std::string>{"incomplete"}));
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(TexUtils::processing);
            // The real answer still completes it.
            decoder.Answer(11);
            Frame();
            EXPECT_EQ(calls, (std::vector<std::string>{"swap", "fade", "complete"}));
        }
        // The load state is static, so an unfinished load would carry over into the next case.
        TexUtils::Init();
    }
}

TEST_F(FprTexPtrReceiverTest, ARepeatReplacesItsFaceWithoutCountingTwice) {
    StartLoad("r", Faces("r"));
    Frame();
    decoder.Answer(2);
    // Both answers reach the receiver in the same frame. The face counts once, and the texture of
    // the later handle is the one kept.
    const std::uint32_t second = decoder.Answer(2);
    Frame();
    EXPECT_EQ(TexUtils::numTexLoaded, 1);
    EXPECT_EQ(TexUtils::texsL[2], decoder.Lookup(second));
}

TEST_F(FprTexPtrReceiverTest, AnswersForNoObjectOfThatNameAreDroppedWithAWarning) {
    // Removed before any answer is sent, so the inbox has a message but no object to give it to.
    engine.DestroyImmediate(*engine.Find(kReceiver));
    StartLoad("r", Faces("r"));
    Frame();
    engine::ScopedLogCapture log;
    decoder.Answer(0);
    Frame();
    EXPECT_EQ(TexUtils::numTexLoaded, 0);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "no object named \"FaceReceiver\""));
}

}  // namespace
