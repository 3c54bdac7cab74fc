// The viewer master as the live session sees it, and its menu requests: the
// states the room sets, the arrival direction through the render's
// navigation hotspot, and the layout switch and floorplan close reaching the
// scene's layout master and an open floorplan panel.
#include <gtest/gtest.h>

#include "StandaloneFixture.h"
#include "content/SceneGroup.h"
#include "engine/Camera.h"
#include "standalone/StandaloneTemplates.h"
#include "standalone/ViewerCollabHost.h"
#include "ui/LayoutSentinel.h"
#include "ui/ViewingPanels.h"

namespace stdltest {
namespace {

// Counting the calls tells a panel that was asked to close from one that was shut all along, which
// the open flag alone cannot do.
class CountingFloorplan : public ui::IFloorplanPanel {
public:
    bool open = false;
    int closes = 0;
    bool IsOpen() const override { return open; }
    void CloseFloorplan() override {
        ++closes;
        open = false;
    }
};

class ViewerHostTest : public StandaloneTest {
protected:
    void SetUp() override {
        AddStubScenes();
        Open(1);
        // The host is added to the master's own object, after scene 1 has created the master.
        host = &master()->gameObject().AddComponent<standalone::ViewerCollabHost>();
    }
    standalone::ViewerCollabHost* host = nullptr;
};

TEST_F(ViewerHostTest, TheRoomSetsTheViewerStatesAndReadsThem) {
    EXPECT_TRUE(host->IsViewer());
    host->SetViewing();
    EXPECT_EQ(master()->ViewState(), State::VRE_VIEWING);
    EXPECT_TRUE(host->IsViewing());
    EXPECT_TRUE(host->ShowsRender());
    host->SetWaiting();
    EXPECT_EQ(master()->ViewState(), State::LS_WAITING);
    EXPECT_FALSE(host->IsViewing());
    // Set on the master and not through the host, so the next check shows that the host reads the
    // master's current state and not its own last request.
    master()->SetViewState(State::VRE_DOWNLOADING);
    EXPECT_TRUE(host->IsDownloading());
}

// The expected yaws fit atan2(-z, x) in degrees, brought into 0 to 360. For "right", x = 0 and z =
// -100 give atan2(100, 0) = 90; for "left", z = 100 gives -90, which becomes 270.
TEST_F(ViewerHostTest, TheArrivalDirectionIsTheYawOfTheHotspotLeadingToTheNewRender) {
    auto& eye = engine.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0, 1.4f, 0});
    eye.AddComponent<engine::Camera>();
    auto vre = std::make_shared<content::VRE>();
    vre->slug = "house";
    auto group = std::make_shared<content::SceneGroup>();
    group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    auto shown = std::make_shared<content::FPRV2>();
    shown->slug = "hall";
    shown->fprAdjData = content::MakeArray<content::FPRv2_AdjData>();
    struct Case {
        const char* to;
        float x, z;
        float yaw;
    };
    // The stored point is turned a quarter about the vertical: its x is the scene's forward.
    const Case cases[] = {{"ahead", 100, 0, 0}, {"right", 0, -100, 90}, {"behind", -100, 0, 180}, {"left", 0, 100, 270}};
    for (const Case& c : cases) {
        content::FPRv2_AdjData adj;
        adj.id = c.to;
        adj.overrX = c.x;
        // The same height for each hotspot: it is not level with the eye, and must not affect the
        // yaw.
        adj.overrY = 30;
        adj.overrZ = c.z;
        shown->fprAdjData->push_back(adj);
    }
    group->fprs->push_back(shown);
    vre->sgs->push_back(group);
    auto* vm = master()->vreMaster.get();
    // The list is put in directly, with no fetch, and index 0 selects it. The render "hall" is the
    // first of its group, and its hotspots are the ones searched.
    vm->vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
    vm->SetVREIdx(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        auto yaw = host->HotspotYawTo(c.to);
        ASSERT_TRUE(yaw.has_value());
        EXPECT_NEAR(*yaw, c.yaw, 1e-3f);
    }
    // An unknown target gives no value instead of 0, because 0 already means straight ahead.
    EXPECT_FALSE(host->HotspotYawTo("nowhere").has_value());
}

TEST_F(ViewerHostTest, TheMenuRequestsReachTheLayoutMasterAndAnOpenFloorplan) {
    auto& menu = engine.CreateObject("Menu");
    auto& layouts = menu.AddComponent<ui::LayoutSentinelMaster>();
    // The object's name is the key by which the layout request below finds this row.
    auto& row = engine.CreateObject("LayoutVRENav", &menu);
    layouts.layoutSentinels.emplace_back(&row.AddComponent<ui::LayoutSentinel>());
    auto& openPlan = engine.CreateObject("Plan").AddComponent<CountingFloorplan>();
    openPlan.open = true;
    auto& closedPlan = engine.CreateObject("OtherPlan").AddComponent<CountingFloorplan>();
    standalone::StandaloneTemplates::ConnectMenu(*master());

    master()->layoutSetActive.Raise("LayoutVRENav", false);
    // Checked before a frame runs, since the upkeep in the next frame would hide whether the
    // request had arrived.
    EXPECT_FALSE(row.activeSelf());
    Frame();
    EXPECT_TRUE(row.activeSelf()) << "outside a room the viewer's upkeep switches it back on";

    // The event carries no target, so choosing the open panel is left to the receiving side.
    master()->closeFloorplan.Raise();
    EXPECT_EQ(openPlan.closes, 1);
    EXPECT_EQ(closedPlan.closes, 0) << "a closed panel is left alone";
}

}  // namespace
}  // namespace stdltest
