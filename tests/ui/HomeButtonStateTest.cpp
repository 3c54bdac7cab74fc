/*
 * Checks the rule that dims the Home button at the very start of an experience, first by applying
 * it directly and then through the standalone menu's step calls. Both tests use an experience of
 * two groups with two renders each, because the start is defined by group and render together. The
 * current position lives in the experience itself, as a group index and a render index for each
 * group, and the rule reads it through the catalogue.
 */
#include "ui/HomeButtonState.h"

#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "viewer/VREMaster.h"

namespace ui {
namespace {

// The slugs carry group and render, so r10 is the first render of the second group.
std::shared_ptr<content::VRE> TwoGroups() {
    auto vre = std::make_shared<content::VRE>();
    vre->slug = "a";
    for (int g = 0; g < 2; ++g) {
        auto sg = std::make_shared<content::SceneGroup>();
        sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
        for (int r = 0; r < 2; ++r) {
            auto fpr = std::make_shared<content::FPRV2>();
            fpr->slug = "r" + std::to_string(g) + std::to_string(r);
            sg->fprs->push_back(fpr);
        }
        vre->sgs->push_back(sg);
    }
    return vre;
}

// The clock is declared before the engine that refers to it, so it is built first and destroyed
// last.
class HomeButtonTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock};
};

TEST_F(HomeButtonTest, DimmedAtTheFirstRenderOfTheFirstGroupOnly) {
    auto vre = TwoGroups();
    auto& vm = engine.CreateObject("Catalogue").AddComponent<viewer::VREMaster>();
    vm.vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
    engine::SceneObject& home = engine.CreateObject("Home");
    struct Case {
        int group, render;
        bool dimmed;
    };
    // The third case is the telling one: render 0 of group 1 is the first of its group but not of
    // the experience, so Home stays lit.
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, false}, Case{1, 0, false}}) {
        vre->sgIdx = c.group;
        (*vre->sgs)[0]->fprIdx = c.group == 0 ? c.render : 0;
        if (c.group == 1) (*vre->sgs)[1]->fprIdx = c.render;
        // The test adds no CanvasGroup of its own, so Apply has to provide one on the first round.
        HomeButtonState::Apply(&home, &vm);
        auto* group = home.GetComponent<engine::CanvasGroup>();
        ASSERT_NE(group, nullptr);
        EXPECT_FLOAT_EQ(group->alpha(), c.dimmed ? 0.15f : 1.0f);
        EXPECT_EQ(group->interactable, !c.dimmed);
        EXPECT_EQ(group->blocksRaycasts, !c.dimmed);
    }
}

TEST_F(HomeButtonTest, TheStandaloneMenuStepsOnlyOnceTheExperienceHasLoaded) {
    auto vre = TwoGroups();
    auto& vm = engine.CreateObject("Catalogue").AddComponent<viewer::VREMaster>();
    vm.vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
    auto& gui = engine.CreateObject("Gui").AddComponent<standalone::StandaloneViewGuiMaster>();
    engine::SceneObject& home = engine.CreateObject("Home");
    gui.btnHome = &home;
    engine::ScopedLogCapture log;
    // Neither call may step before the load: each logs a warning, yet the Home button still gets
    // its dimmed look.
    gui.NextFPR();
    gui.PrevFpr();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "StandaloneViewGuiMaster:NextFPR: vre not yet loaded"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "StandaloneViewGuiMaster:PreFpr: vre not yet loaded"));
    EXPECT_FLOAT_EQ(home.GetComponent<engine::CanvasGroup>()->alpha(), 0.15f);
    vm.hasLoaded = true;
    // With the flag set, the same call moves render 0 to 1 and lights the button.
    gui.NextFPR();
    EXPECT_EQ((*vre->sgs)[0]->fprIdx, 1);
    EXPECT_FLOAT_EQ(home.GetComponent<engine::CanvasGroup>()->alpha(), 1.0f);
}

}  // namespace
}  // namespace ui
