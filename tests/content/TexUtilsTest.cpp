/*
 * Runs cubemap face loads frame by frame against a decoder whose answers the tests give by hand,
 * in any order and at any moment. A load waits out its fade, has the old faces deleted, asks for
 * twelve faces and, once all are answered, runs swap, fade and complete in that order. The
 * callbacks write their names to one list, so a single comparison checks which ran, how often and
 * in what order. The loader's state is static: a new load or Init takes over from the one still
 * waiting, whose late answers must then have no effect.
 */
#include "content/TexUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "FaceLoadFixture.h"

using content::TexUtils;

namespace {

using Calls = std::vector<std::string>;

// Adds nothing to its base. It gives these tests a suite name of their own.
class TexUtilsTest : public contenttest::FaceLoadTest {};

TEST_F(TexUtilsTest, TwelveAnswersInReverseOrderFillBothEyesThenSwapFadeAndComplete) {
    StartLoad("r1", Faces("r1"), 0.5f);
    EXPECT_TRUE(TexUtils::processing);  // at once, inside the start
    EXPECT_EQ(TexUtils::curSlug, "r1");
    Frames(20);  // 0.4 s: still fading out
    EXPECT_EQ(decoder.DeleteAllCount(), 0);
    EXPECT_TRUE(decoder.Requests().empty());
    // At 0.02 s a frame, 26 frames make 0.52 s, just past the 0.5 s fade wait.
    Frames(6);
    EXPECT_EQ(decoder.DeleteAllCount(), 1);  // the old faces go before the new are asked for
    ASSERT_EQ(decoder.Requests().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(decoder.Requests()[i].path, DataFile(Faces("r1")[i]));
        EXPECT_EQ(decoder.Requests()[i].slug, "r1");
        EXPECT_EQ(decoder.Requests()[i].index, static_cast<int>(i));
    }

    std::vector<std::uint32_t> handles(12);
    // The test reads i before the decrement, so the body sees 11 down to 1. Answer 0 is held back
    // to show that the load waits for the last one.
    for (std::size_t i = 12; i-- > 1;) handles[i] = decoder.Answer(i);
    Frame();
    EXPECT_TRUE(calls.empty());  // eleven are not enough
    EXPECT_EQ(TexUtils::numTexLoaded, 11);
    handles[0] = decoder.Answer(0);
    Frame();
    EXPECT_EQ(calls, (Calls{"swap", "fade", "complete"}));
    EXPECT_TRUE(TexUtils::hasLoaded);
    EXPECT_FALSE(TexUtils::processing);
    // Slots follow the request index, not the order of arrival: 0 to 5 are the left eye and 6 to
    // 11 the right. Answer 11 came first and still belongs in texsR[5].
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(TexUtils::texsL[i], decoder.Lookup(handles[i])) << i;
        EXPECT_EQ(TexUtils::texsR[i], decoder.Lookup(handles[i + 6])) << i;
        // Clamping keeps filtering at a face's border from blending in the opposite edge, which
        // would show as seams in the cubemap.
        EXPECT_EQ(TexUtils::texsL[i]->wrap, engine::TextureWrap::Clamp);
    }
    // Further frames must not run the callbacks a second time.
    Frames(3);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TexUtilsTest, SixNamesAskForEachFileTwice) {
    const auto twelve = Faces("mono");
    // Six names serve both eyes. The request for the right eye repeats the path but has its own
    // index, so name 2 is asked for as 2 and as 8, and the count still reaches twelve.
    const std::vector<std::string> six(twelve.begin(), twelve.begin() + 6);
    StartLoad("mono", six);
    Frame();
    ASSERT_EQ(decoder.Requests().size(), 12u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(decoder.Requests()[i].path, DataFile(six[i]));
        EXPECT_EQ(decoder.Requests()[i + 6].path, DataFile(six[i]));
        EXPECT_EQ(decoder.Requests()[i + 6].index, static_cast<int>(i + 6));
    }
    decoder.AnswerAll();
    Frame();
    EXPECT_EQ(calls, (Calls{"swap", "fade", "complete"}));
}

TEST_F(TexUtilsTest, ALoadThatCanNeverCompleteEndsWithCompletionFalse) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        bool withDecoder;
    };
    const Case cases[] = {
        {"five names ask for nothing", {"a", "b", "c", "d", "e"}, true},
        {"no names", {}, true},
        {"a name that is a path", [] {
             // One bad name among twelve ends the whole load. This one would climb out of the data
             // folder when joined to it.
             auto n = Faces("r");
             n[3] = "../r_ld";
             return n;
         }(), true},
        {"no decoder", Faces("r"), false},
    };
    for (const Case& c : cases) {
        calls.clear();
        // Set before Install and StartLoad, so that the row's load runs with or without a decoder
        // as the table says.
        faceDecoder = c.withDecoder ? &decoder : nullptr;
        Install();
        StartLoad("r", c.names);
        Frames(2);
        // Neither swap nor fade may run, since there are no new faces to show, but the caller
        // still hears that the load is over.
        EXPECT_EQ(calls, (Calls{"incomplete"})) << c.name;
        EXPECT_FALSE(TexUtils::processing) << c.name;
        EXPECT_FALSE(TexUtils::hasLoaded) << c.name;
    }
}

TEST_F(TexUtilsTest, AnUndecodableFaceLeavesItsSlotEmptyAndTheLoadStillCompletes) {
    StartLoad("r1", Faces("r1"));
    Frame();
    engine::ScopedLogCapture log;
    for (std::size_t i = 0; i < 12; ++i) {
        if (i == 4) {
            // A failure counts as an answer. If it didn't, the count would stop at eleven and the
            // load would wait without end.
            decoder.AnswerFailure(i);
        } else {
            decoder.Answer(i);
        }
    }
    Frame();
    EXPECT_EQ(calls, (Calls{"swap", "fade", "complete"}));
    EXPECT_EQ(TexUtils::texsL[4], nullptr);
    EXPECT_NE(TexUtils::texsL[3], nullptr);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "face 4 of r1 could not be decoded"));
}

TEST_F(TexUtilsTest, ASupersededLoadNeverRunsItsCallbacks) {
    // The second round repeats the slug, so both loads' answers carry the same slug and indexes.
    // Telling them apart by slug alone would let the first load's callbacks run.
    for (const char* second : {"r2", "r1"}) {  // another render, then the same one again
        calls.clear();
        decoder.ClearRequests();
        StartLoad("r1", Faces("r1"), 0.0f, "first ");
        Frame();
        StartLoad(second, Faces(second), 0.0f, "second ");
        Frame();
        // Both loads got as far as asking, twelve requests each, so the first is replaced while it
        // waits for answers.
        ASSERT_EQ(decoder.Requests().size(), 24u) << second;
        decoder.AnswerAll();  // the first load's answers too
        Frames(3);
        EXPECT_EQ(calls, (Calls{"second swap", "second fade", "second complete"})) << second;
    }

    // Superseded during its fade wait: it never asks for its faces.
    calls.clear();
    decoder.ClearRequests();
    StartLoad("slow", Faces("slow"), 1.0f, "first ");
    Frame();
    StartLoad("quick", Faces("quick"), 0.0f, "second ");
    // 60 frames are 1.2 s, longer than the first load's 1 s wait. Had it still been alive, its
    // twelve requests would be here too.
    Frames(60);
    ASSERT_EQ(decoder.Requests().size(), 12u);
    EXPECT_EQ(decoder.Requests()[0].slug, "quick");
}

TEST_F(TexUtilsTest, InitEndsAWaitingLoadQuietly) {
    StartLoad("r1", Faces("r1"));
    Frame();
    // Ending by Init differs from a failed load: not even the completion callback runs, and the
    // answers that follow leave the slots empty.
    TexUtils::Init();
    decoder.AnswerAll();
    Frames(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(TexUtils::processing);
    for (const auto& t : TexUtils::texsL) EXPECT_EQ(t, nullptr);
}

TEST_F(TexUtilsTest, ShippedFacesAreCopiedUnlessTheSameLengthIsThereAndAnsweredUnderNa) {
    const auto names = Faces("lobby");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 5) continue;  // not shipped
        // Each shipped file's text holds its index, so the checks below can tell where a copy came
        // from.
        contenttest::WriteText(appData.file(names[i]), "shipped-" + std::to_string(i));
    }
    // Both texts are nine characters long. Only lengths are compared, so a file with other content
    // but equal length is taken as already copied.
    contenttest::WriteText(DataFile(names[0]), "same-len0");         // as long as "shipped-0": kept
    contenttest::WriteText(DataFile(names[1]), "other length copy");  // replaced
    contenttest::WriteText(DataFile(names[5]), "earlier copy");       // the only copy there is

    engine::ScopedLogCapture log;
    // Copying, deleting the old faces and asking for the new ones all happen inside
    // StartCoroutine, as no frame runs before the checks below.
    host->StartCoroutine(TexUtils::LoadBundledCubemapViaNativeOSThread(
        names, [&] { calls.push_back("swap"); }, [&] { calls.push_back("fade"); }, 3.0f,
        [&](bool ok) { calls.push_back(ok ? "complete" : "incomplete"); }));
    EXPECT_TRUE(TexUtils::processing);
    EXPECT_EQ(TexUtils::curSlug, "na");
    EXPECT_EQ(decoder.DeleteAllCount(), 1);
    ASSERT_EQ(decoder.Requests().size(), 12u);  // at once: no fade wait
    for (std::size_t i = 0; i < 12; ++i) {
        // All twelve are asked for, name 5 included: a file missing from the shipped set logs a
        // warning but doesn't end the load.
        EXPECT_EQ(decoder.Requests()[i].path, DataFile(names[i]));
        EXPECT_EQ(decoder.Requests()[i].slug, "na");
    }
    EXPECT_EQ(contenttest::ReadText(DataFile(names[0])), "same-len0");
    EXPECT_EQ(contenttest::ReadText(DataFile(names[1])), "shipped-1");
    EXPECT_EQ(contenttest::ReadText(DataFile(names[2])), "shipped-2");
    EXPECT_EQ(contenttest::ReadText(DataFile(names[5])), "earlier copy");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                              "LoadBundledCubemapViaNativeOSThread:BYTES:FAIL" + std::string("file not found ") +
                                  appData.file(names[5])));
    decoder.AnswerAll();
    Frame();
    EXPECT_EQ(calls, (Calls{"swap", "fade", "complete"}));
}

}  // namespace
