/*
 * Probes the play and pause icons at chosen points instead of comparing whole images, so fine
 * details may change while the shape holds. Each icon goes through the same checks: texture size,
 * sprite rectangle, opacity at its probes, then the colour of every pixel.
 */
#include "app/VideoButtonIcons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using app::VideoButtonIcons;

// The alpha at (x, y) of the icon, both 0..1 with y upwards.
int AlphaAt(const engine::Sprite& sprite, float x, float y) {
    const engine::Texture& t = *sprite.texture;
    const int col = static_cast<int>(x * static_cast<float>(t.width()));
    // Rows are stored from the top, so y is flipped: 0.75 lands a quarter of the way down. y must
    // stay above 0, which would give a row one past the last; likewise x must stay below 1.
    const int row = static_cast<int>((1.0f - y) * static_cast<float>(t.height()));
    return t.pixels()[(static_cast<std::size_t>(row) * static_cast<std::size_t>(t.width()) +
                       static_cast<std::size_t>(col)) * 4 + 3];
}

TEST(VideoButtonIcons, PlayIsATrianglePointingRightAndPauseTwoBars) {
    struct Probe {
        float x, y;
        bool opaque;
    };
    struct Case {
        const char* name;
        engine::SpritePtr sprite;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases{
        {"play",
         VideoButtonIcons::Play(),
         {{0.4f, 0.5f, true},    // body
          {0.33f, 0.74f, true},  // the upright side reaches high on the left
          {0.33f, 0.26f, true},  // and low
          {0.72f, 0.5f, true},   // the apex on the right
          {0.72f, 0.72f, false},
          {0.72f, 0.28f, false},
          {0.9f, 0.5f, false},
          {0.1f, 0.5f, false},
          {0.02f, 0.98f, false}}},
        {"pause",
         VideoButtonIcons::Pause(),
         {{0.34f, 0.5f, true},
          {0.66f, 0.5f, true},
          {0.34f, 0.75f, true},
          {0.66f, 0.25f, true},
          {0.5f, 0.5f, false},  // the gap
          {0.34f, 0.9f, false},
          {0.15f, 0.5f, false},
          {0.85f, 0.5f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the test on a missing sprite or texture, as the checks below dereference both.
        ASSERT_TRUE(c.sprite && c.sprite->texture);
        const engine::Texture& t = *c.sprite->texture;
        EXPECT_EQ(t.width(), VideoButtonIcons::kSize);
        EXPECT_EQ(t.height(), VideoButtonIcons::kSize);
        EXPECT_EQ(c.sprite->rect.width, static_cast<float>(t.width())) << "the whole texture";
        EXPECT_EQ(c.sprite->rect.height, static_cast<float>(t.height()));
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
            if (p.opaque) {
                // Alpha must be exactly 255 or 0, so a probe has to sit clear of any softened
                // edge.
                EXPECT_EQ(AlphaAt(*c.sprite, p.x, p.y), 255);
            } else {
                EXPECT_EQ(AlphaAt(*c.sprite, p.x, p.y), 0);
            }
        }
        // White throughout: the image's colour tints it.
        for (std::size_t i = 0; i < t.pixels().size(); i += 4) {
            // Transparent pixels count too, and the first wrong one ends the test instead of each
            // being reported.
            ASSERT_EQ(t.pixels()[i], 255);
            ASSERT_EQ(t.pixels()[i + 1], 255);
            ASSERT_EQ(t.pixels()[i + 2], 255);
        }
    }
}

}  // namespace
