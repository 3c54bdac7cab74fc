/*
 * Tests two lobby widgets by advancing a manual clock in steps of 0.02 s. The name label takes its
 * texts from the catalogue and the scene state, cuts a long render name and widens its background
 * to suit the longer name. The progress bar creeps towards an experience's load progress by a
 * fixed amount for each step, and hides once it is full. Tests write the catalogue, state or
 * progress, step the engine and then read the widget.
 */
#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "ui/VR_Gui_VREFPRName.h"
#include "ui/VR_Gui_VRELoadProgressBar.h"
#include "LobbyUiFixture.h"

namespace uitest {
namespace {

TEST(NameLabelWidthTest, TheLongerNameWidensTheBackground) {
    struct Case {
        std::size_t v, f;
        float extra;
    };
    // Only the longer name counts, and each character beyond its limit adds 0.04. The limit is 27
    // for the first name and 30 for the second: 30/10 gives 3 * 0.04 = 0.12, and 30/40 gives 10 *
    // 0.04 = 0.4. On a tie the second decides, so 28/28 adds nothing.
    const Case cases[] = {{30, 10, 0.12f}, {30, 40, 0.4f}, {10, 60, 1.2f}, {27, 30, 0.0f}, {28, 28, 0.0f}, {28, 27, 0.04f}, {0, 0, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ui::VR_Gui_VREFPRName::WidthFor(2.0f, c.v, c.f) - 2.0f, c.extra, 1e-5f) << c.v << "/" << c.f;
    }
    EXPECT_EQ(ui::VR_Gui_VREFPRName::RenderLine(std::string(60, 'r')), std::string(52, 'r') + "...");
    EXPECT_EQ(ui::VR_Gui_VREFPRName::RenderLine(std::string(52, 'r')), std::string(52, 'r'));
}

class LabelTest : public UiFixture {
protected:
    LabelTest() {
        engine::SceneObject& o = engine.CreateObject("Label");
        engine::SceneObject& bg = engine.CreateObject("Background", &o);
        engine::RectTransform::Ensure(bg).sizeDelta = {1.6f, 0.3f};
        auto* vre = &engine.CreateObject("vre", &o).AddComponent<engine::Text>();
        auto* fpr = &engine.CreateObject("fpr", &o).AddComponent<engine::Text>();
        label = &o.AddComponent<ui::VR_Gui_VREFPRName>();
        label->rtBackground = bg.GetComponent<engine::RectTransform>();
        // Matches the background's starting size. The label adds its extra width to this value.
        label->initRTWidth = 1.6f;
        label->initRTHeight = 0.3f;
        label->txt_vre = vre;
        label->txt_fpr = fpr;
    }
    void Step() {
        clock.Advance(0.02);
        engine.Step();
    }
    ui::VR_Gui_VREFPRName* label = nullptr;
};

TEST_F(LabelTest, ViewingShowsTheNamesTheLobbyShowsLobbyAndALoadKeepsTheTexts) {
    catalogue->curVREName = std::string(30, 'v');
    catalogue->curFPRName = std::string(60, 'f');
    catalogue->hasLoaded = true;
    sceneMaster->sceneState = device::VRSceneState::VRE_FPR;
    Step();
    EXPECT_EQ(label->txt_vre->text(), std::string(30, 'v'));
    EXPECT_EQ(label->txt_fpr->text(), std::string(52, 'f') + "...");
    // The width comes from the full 60 characters, (60 - 30) * 0.04 = 1.2, although the text shown
    // is cut to 52 and three dots.
    EXPECT_NEAR(label->rtBackground->sizeDelta.x, 1.6f + 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(label->rtBackground->sizeDelta.y, 0.3f);
    // Loading again: nothing changes until the load completes.
    catalogue->hasLoaded = false;
    // The state already says lobby while the load is running, so the old names must stay until
    // hasLoaded is true again.
    sceneMaster->sceneState = device::VRSceneState::VR_LOBBY;
    Step();
    EXPECT_EQ(label->txt_vre->text(), std::string(30, 'v'));
    catalogue->hasLoaded = true;
    Step();
    EXPECT_EQ(label->txt_vre->text(), "Lobby");
    EXPECT_EQ(label->txt_fpr->text(), "");
    // Names are shown as written, never read as markup.
    EXPECT_FALSE(label->txt_vre->supportRichText());
}

class ProgressBarTest : public UiFixture {
protected:
    ProgressBarTest() {
        engine::SceneObject& o = engine.CreateObject("Bar");
        o.AddComponent<engine::CanvasGroup>();
        bar = &o.AddComponent<ui::VR_Gui_VRELoadProgressBar>();
        bar->imgSlider = &engine.CreateObject("Slider", &o).AddComponent<engine::Image>();
        bar->showProgess = true;
    }
    // Fixed steps of 0.02 s, one per frame.
    void FixedSteps(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(0.02);
            engine.Step();
        }
    }
    float Alpha() const { return bar->cg->alpha(); }
    ui::VR_Gui_VRELoadProgressBar* bar = nullptr;
};

TEST_F(ProgressBarTest, BeyondTheListTheEmptyBarStaysVisible) {
    AddVre("a", "A");
    FixedSteps(5);
    // The bar's own starting index lies beyond the list of one, which must leave it empty but
    // visible and not fail on the lookup.
    EXPECT_EQ(bar->vreIdx, 99);
    EXPECT_FLOAT_EQ(bar->level(), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    bar->showProgess = false;
    FixedSteps(1);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(ProgressBarTest, SinglePrecisionStepsStopJustPastTheProgressAndFillAtOne) {
    auto vre = AddVre("a", "A");
    bar->vreIdx = 0;
    vre->loadProgress = 0.5f;
    // Far more steps than the climb needs, so the level read below is where the bar comes to rest.
    FixedSteps(200);
    // 51 steps of 0.01f: the 51st starts from just below 0.5.
    EXPECT_NEAR(bar->level(), 0.51f, 1e-4f);
    EXPECT_FALSE(bar->dlComplete);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);

    vre->loadProgress = 1.0f;
    FixedSteps(200);
    // 99 single-precision steps stay below 0.99, so the bar is full at the 100th, near 1.
    EXPECT_TRUE(bar->dlComplete);
    EXPECT_GT(bar->level(), 0.995f);
    // A full bar hides itself even though showProgess is still set.
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);

    // A new download of the experience starts the bar again from empty.
    vre->loadProgress = 0.0f;
    // One step is enough: progress falling back to 0 clears the completed flag, empties the bar
    // and shows it again.
    FixedSteps(1);
    EXPECT_FALSE(bar->dlComplete);
    EXPECT_FLOAT_EQ(bar->level(), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

}  // namespace
}  // namespace uitest
