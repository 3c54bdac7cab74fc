/*
 * Plays a face decoder whose replies the test controls. A load is only recorded, and a message
 * reaches the inbox when the test answers that request by its index. Replies read
 * key;index;pointer with 0 for a failure, and a pointer can be looked up until DeleteAllTexturePtr
 * drops them all.
 */
#include "platform/ScriptedFaceDecoder.h"

#include <gtest/gtest.h>

using platform::ScriptedFaceDecoder;

namespace {

// Takes everything out of the inbox, so each call returns only what arrived since the one before.
std::vector<std::string> Texts(engine::MessageInbox& inbox) {
    std::vector<engine::InboxMessage> messages;
    inbox.TakeAll(messages);
    std::vector<std::string> texts;
    for (const auto& m : messages) {
        EXPECT_EQ(m.objectName, "Receiver");
        EXPECT_EQ(m.method, "OnTexPtrReceived");
        texts.push_back(m.argument.value_or("<none>"));
    }
    return texts;
}

}  // namespace

TEST(ScriptedFaceDecoderTest, AnswersOnlyWhenToldInAnyOrderAndAnyNumberOfTimes) {
    engine::MessageInbox inbox;
    ScriptedFaceDecoder decoder(inbox, "Receiver");
    decoder.loadImageReturnTexturePtrv2("/data/abc_ll", "abc", 0);
    decoder.loadImageReturnTexturePtrv2("/data/abc_lr", "abc", 1);
    decoder.loadImageReturnTexturePtrv2("/data/abc_lu", "abc", 2);
    ASSERT_EQ(decoder.Requests().size(), 3u);
    EXPECT_EQ(decoder.Requests()[1].path, "/data/abc_lr");
    EXPECT_TRUE(inbox.Empty());

    const auto custom = engine::Texture::Solid(3, 3, 1, 1, 1);
    const auto h2 = decoder.Answer(2, custom);
    const auto h0 = decoder.Answer(0);
    const auto h0again = decoder.Answer(0);
    decoder.AnswerFailure(1);
    // Raw text goes out as it stands and belongs to no request, so the counts below stay at 2 and
    // 1.
    decoder.AnswerRaw("other;9;77");
    EXPECT_EQ(Texts(inbox), (std::vector<std::string>{"abc;2;" + std::to_string(h2), "abc;0;" + std::to_string(h0),
                                                      "abc;0;" + std::to_string(h0again), "abc;1;0", "other;9;77"}));
    EXPECT_EQ(decoder.Requests()[0].timesAnswered, 2);
    EXPECT_EQ(decoder.Requests()[1].timesAnswered, 1);
    EXPECT_NE(h0, h0again);
    EXPECT_EQ(decoder.Lookup(h2), custom);
    EXPECT_TRUE(decoder.Lookup(h0));
    EXPECT_FALSE(decoder.Lookup(0));
    // Three loads were recorded, so 2 is the last valid index.
    EXPECT_THROW(decoder.Answer(3), std::out_of_range);

    decoder.DeleteAllTexturePtr();
    EXPECT_EQ(decoder.DeleteAllCount(), 1);
    EXPECT_FALSE(decoder.Lookup(h2));
    EXPECT_EQ(decoder.TextureCount(), 0u);

    // The requests outlive their textures: all three are answered again, including those answered
    // before.
    decoder.AnswerAll();
    EXPECT_EQ(Texts(inbox).size(), 3u);
}
