/*
 * Checks how VREMaster moves through its catalogue, a list of experiences that hold groups that
 * hold renders. The position is spread over three places: the master's experience index, each
 * experience's group index sgIdx and each group's render index fprIdx. The tests set or read these
 * cursors directly and check that stepping, jumping and searching move the right ones, while a
 * refused or failed request leaves them alone.
 */
#include <gtest/gtest.h>

#include "viewer/VREMaster.h"
#include "viewer/ViewerFixture.h"

namespace viewertest {
namespace {

using viewer::ViewType;

class CatalogueTest : public ViewerTest {};

// One step from a start position, with the position and view type it must end in. A move inside a
// group gives SCENE_GROUP; a move that crosses to another group, or wraps, gives DEFAULT.
struct StepCase {
    const char* name;
    int groups;
    int perGroup;
    int startGroup;
    int startRender;
    bool next;  // else previous
    int wantGroup;
    int wantRender;
    ViewType wantType;
};

class CatalogueSteps : public CatalogueTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CatalogueSteps, MoveWithinAndAcrossGroups) {
    const StepCase& c = GetParam();
    auto vre = GridExperience("a", c.groups, c.perGroup);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vre->sgIdx = c.startGroup;
    (*vre->sgs)[static_cast<std::size_t>(c.startGroup)]->fprIdx = c.startRender;
    ASSERT_TRUE(c.next ? vm.LoadNextCubemap(false) : vm.LoadPrevCubemap(false));
    EXPECT_EQ(vre->sgIdx, c.wantGroup);
    EXPECT_EQ((*vre->sgs)[static_cast<std::size_t>(c.wantGroup)]->fprIdx, c.wantRender);
    EXPECT_EQ(vm.curViewType, c.wantType);
    // The expected slug is built from the wanted group and render, so it confirms that the master
    // resolves the same render as the cursors.
    EXPECT_EQ(vm.CurFPRSlug(), "a-g" + std::to_string(c.wantGroup) + "-r" + std::to_string(c.wantRender));
}

// Forward moves enter a group at render 0, backward moves at its last render: PrevWrapsToLastGroup
// has 3 groups of 2, so from group 0, render 0 it ends at group 2, render 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueSteps,
    ::testing::Values(StepCase{"NextInsideGroup", 2, 3, 0, 1, true, 0, 2, ViewType::SCENE_GROUP},
                      StepCase{"NextAcrossGroups", 2, 3, 0, 2, true, 1, 0, ViewType::DEFAULT},
                      StepCase{"NextWrapsToFirstGroup", 2, 3, 1, 2, true, 0, 0, ViewType::DEFAULT},
                      StepCase{"NextSingleGroupWraps", 1, 3, 0, 2, true, 0, 0, ViewType::DEFAULT},
                      StepCase{"PrevInsideGroup", 2, 3, 1, 2, false, 1, 1, ViewType::SCENE_GROUP},
                      StepCase{"PrevAcrossGroups", 2, 3, 1, 0, false, 0, 2, ViewType::DEFAULT},
                      StepCase{"PrevWrapsToLastGroup", 3, 2, 0, 0, false, 2, 1, ViewType::DEFAULT},
                      StepCase{"PrevSingleRender", 1, 1, 0, 0, false, 0, 0, ViewType::DEFAULT}),
    [](const ::testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

TEST_F(CatalogueTest, NavigationIsRefusedWhileALoadIsPendingButNotWhileUnloading) {
    auto vre = GridExperience("a", 2, 2);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vm.isLoading = true;
    engine::ScopedLogCapture log;
    EXPECT_FALSE(vm.LoadNextCubemap(true));
    EXPECT_FALSE(vm.LoadPrevCubemap(true));
    EXPECT_FALSE(vm.LoadCubemapAt(1, true));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VREMaster:LoadNextCubemap: Cubemap already loading"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VREMaster:LoadPrevCubemap: Cubemap already loading"));
    // A refused call must return before it touches the cursors or starts a fade.
    EXPECT_EQ(vre->sgIdx, 0);
    EXPECT_EQ((*vre->sgs)[0]->fprIdx, 0);
    EXPECT_TRUE(rig().fades.empty());

    vm.isLoading = false;
    vm.isUnloading = true;  // the lobby unload never blocks navigation
    EXPECT_TRUE(vm.LoadNextCubemap(true));
    EXPECT_EQ((*vre->sgs)[0]->fprIdx, 1);
}

TEST_F(CatalogueTest, LoadCubemapAtSelectsTheGroupsFirstRenderAndKeepsTheGroupOutOfRange) {
    auto vre = GridExperience("a", 3, 2);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    (*vre->sgs)[2]->fprIdx = 1;
    EXPECT_TRUE(vm.LoadCubemapAt(2, false));
    EXPECT_EQ(vre->sgIdx, 2);
    EXPECT_EQ((*vre->sgs)[2]->fprIdx, 0);
    EXPECT_EQ(vm.curViewType, ViewType::DEFAULT);
    // The frame between the two calls gives the first load time to finish; a load still pending
    // would make the next call return false.
    Frame();
    engine::ScopedLogCapture log;
    // An index past the end still returns true: only the group change is refused, with a warning,
    // and group 2 stays selected.
    EXPECT_TRUE(vm.LoadCubemapAt(7, false));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VRE:SetSGIdx: index out of range"));
    EXPECT_EQ(vre->sgIdx, 2);
}

TEST_F(CatalogueTest, FindAndQueueCubemapSearchesEveryExperienceOfTheSlug) {
    auto first = GridExperience("dup", 1, 2);
    auto second = Experience("dup", {Group("g", {CubeRender("x"), CubeRender("only-here")})});
    auto other = Experience("other", {Group("h", {CubeRender("elsewhere")})});
    viewer::VREMaster& vm = MakeCatalogue(List({first, second, other}));

    // A render of another experience is not found under this slug; nothing moves.
    EXPECT_EQ(vm.FindAndQueueCubemap("dup", "elsewhere", true), nullptr);
    EXPECT_EQ(vm.VreIdx(), 0);

    // The render only the second experience of the slug holds.
    EXPECT_EQ(vm.FindAndQueueCubemap("dup", "only-here", false), second);
    // The first experience of this slug has no such render, so the search goes on to the second
    // and moves the master's index from 0 to 1.
    EXPECT_EQ(vm.VreIdx(), 1);
    const auto& group = (*second->sgs)[0];
    EXPECT_EQ(group->fprIdx, 1);
    EXPECT_EQ(group->localFprIdx, 0);  // setlocal false leaves it
    EXPECT_EQ(vm.FindAndQueueCubemap("dup", "only-here", true), second);
    EXPECT_EQ(group->localFprIdx, 1);

    // The starting 9 is neither answer, so the checks show that a failed search writes -1 to both
    // outputs instead of leaving them.
    std::int32_t sg = 9;
    std::int32_t fpr = 9;
    vm.FindCubemapIdx("dup", "", sg, fpr);
    EXPECT_EQ(sg, -1);
    EXPECT_EQ(fpr, -1);
    vm.FindCubemapIdx("dup", "only-here", sg, fpr);
    EXPECT_EQ(sg, 0);
    EXPECT_EQ(fpr, 1);
    EXPECT_EQ(vm.FindCubemap("dup", ""), nullptr);
    EXPECT_EQ(vm.FindCubemap("other", "elsewhere"), (*(*other->sgs)[0]->fprs)[0]);
}

TEST_F(CatalogueTest, FindAndQueueSceneGroupKeepsTheGroupsCursor) {
    auto a = GridExperience("a", 3, 2);
    // Experience a is placed second, so finding it must move the index away from 0.
    viewer::VREMaster& vm = MakeCatalogue(List({GridExperience("b", 1, 1), a}));
    (*a->sgs)[2]->fprIdx = 1;
    EXPECT_EQ(vm.FindAndQueueSceneGroup("a", "a-g2"), a);
    EXPECT_EQ(vm.VreIdx(), 1);
    EXPECT_EQ(a->sgIdx, 2);
    // Unlike LoadCubemapAt, which resets the group's render index to 0, this search leaves it at
    // 1.
    EXPECT_EQ((*a->sgs)[2]->fprIdx, 1);
    EXPECT_EQ(vm.FindAndQueueSceneGroup("a", "missing"), nullptr);
    EXPECT_EQ(vm.FindAndQueueSceneGroup("missing", "a-g0"), nullptr);
    EXPECT_EQ(a->sgIdx, 2);
}

TEST_F(CatalogueTest, SetVREIdxAndTheRenderCount) {
    auto a = GridExperience("a", 2, 3);
    auto b = GridExperience("b", 1, 1);
    viewer::VREMaster& vm = MakeCatalogue(List({a, b}));
    // Selecting an experience returns it to its first group, even when it already is the current
    // one.
    a->sgIdx = 1;
    vm.SetVREIdx(0);
    EXPECT_EQ(a->sgIdx, 0);
    EXPECT_EQ(vm.GetNumValidFPR(), 6);
    engine::ScopedLogCapture log;
    // With two entries, 2 is just past the end and -1 just before the start; each gives one
    // warning and index 0 stays.
    vm.SetVREIdx(2);
    vm.SetVREIdx(-1);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(log->Contains("VREMaster:SetVREIdx: index out of range"));
    EXPECT_EQ(vm.VreIdx(), 0);
    vm.SetVREIdx(1);
    EXPECT_EQ(vm.GetNumValidFPR(), 1);
    // The index is still 1 here, so the count must cope with an index outside the new, empty list.
    vm.vres = List({});
    EXPECT_EQ(vm.GetNumValidFPR(), 0);
}

TEST_F(CatalogueTest, AStaleIndexIntoAReplacedListIsRefusedBeforeAnyFade) {
    viewer::VREMaster& vm = MakeCatalogue(List({GridExperience("a", 1, 1), GridExperience("b", 1, 1)}));
    vm.SetVREIdx(1);
    vm.vres = List({GridExperience("c", 1, 1)});  // a merge replaced the list by a shorter one
    engine::ScopedLogCapture log;
    vm.LoadFPRCubemap(true, ViewType::DEFAULT);
    // The flag must stay false: if a refused load left it set, navigation would be refused as
    // already loading.
    EXPECT_FALSE(vm.isLoading);
    EXPECT_TRUE(rig().fades.empty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VREMaster:LoadFPRCubemap"));
    EXPECT_FALSE(vm.LoadNextCubemap(true));
    EXPECT_FALSE(vm.LoadPrevCubemap(true));
    EXPECT_FALSE(vm.LoadCubemapAt(0, true));
}

TEST_F(CatalogueTest, AnExperienceWithoutGroupsCannotBeSteppedOrLoaded) {
    auto empty = Experience("empty", {});
    viewer::VREMaster& vm = MakeCatalogue(List({empty}));
    // With no group there is no render to step to, so both directions return false and the direct
    // load below starts nothing.
    EXPECT_FALSE(vm.LoadNextCubemap(true));
    EXPECT_FALSE(vm.LoadPrevCubemap(true));
    vm.LoadFPRCubemap(true, ViewType::DEFAULT);
    EXPECT_FALSE(vm.isLoading);
    EXPECT_EQ(vm.GetNumValidFPR(), 0);
}

}  // namespace
}  // namespace viewertest
