// The two scenes as the app assembles them give the collaboration client
// every partner it drives and a panel for its notices, and the flat-phone
// test reads the rig's head.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "collab/VRCollabNetworkManager.h"
#include "engine/Button.h"
#include "engine/Transform.h"
#include "support/TempDir.h"
#include "ui/VR_Gui_Toaster.h"
#include "viewer/CollabHeadRig.h"

namespace {

TEST(LiveSessionPartnersTest, EachSceneGivesTheClientItsPartners) {
    testsupport::TempDir dir;
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.file("data");
    options.fixedDt = 0.02;
    std::string error;
    auto application = app::Application::Create(options, error);
    ASSERT_TRUE(application) << error;
    engine::Engine& engine = application->engine();
    collab::VRCollabNetworkManager& net = collab::VRCollabNetworkManager::instance();
    ui::VR_Gui_Toaster& toaster = ui::VR_Gui_Toaster::instance();
    struct Scene {
        int index;
        bool viewer;
    };
    for (const Scene s : {Scene{0, false}, Scene{1, true}, Scene{0, false}}) {
        SCOPED_TRACE(s.index);
        engine.LoadScene(s.index);
        for (int i = 0; i < 3; ++i) engine.Step();
        ASSERT_NE(net.sceneHost.get(), nullptr);
        EXPECT_EQ(net.sceneHost->IsViewer(), s.viewer);
        EXPECT_NE(net.VR_CameraRig.get(), nullptr);
        EXPECT_NE(net.markupEvaluator.get(), nullptr);
        EXPECT_NE(net.panels.get(), nullptr);
        EXPECT_NE(net.audspotEvaluator.get(), nullptr);
        EXPECT_NE(net.spotlight.get(), nullptr);
        // The viewer's menu holds its buttons directly, without named layouts.
        EXPECT_EQ(net.layoutSentinelMaster.get() != nullptr, !s.viewer);
        // The menu's floorplan button is wired once, by the points of interest.
        std::size_t floorplanButtons = 0;
        for (auto* b : engine.FindObjectsOfType<engine::Button>(true)) {
            if (b->gameObject().name() != "Btn_Floorplan") continue;
            ++floorplanButtons;
            EXPECT_EQ(b->onClick.GetPersistentEventCount(), 1u);
        }
        EXPECT_EQ(floorplanButtons, 1u);
        // The client's notices have a panel to show on in either scene.
        EXPECT_NE(toaster.guiToast.get(), nullptr);
    }

    // A phone lying flat, screen up or down, reads about 1 g along its z; held level it does not.
    auto* head = engine.FindObjectOfType<viewer::CollabHeadRig>();
    ASSERT_NE(head, nullptr);
    engine::Transform& rig = head->transform();
    struct Pose {
        float pitch;
        bool flat;
    };
    for (const Pose p : {Pose{0, false}, Pose{90, true}, Pose{-90, true}, Pose{30, false}}) {
        SCOPED_TRACE(p.pitch);
        rig.SetRotation(engine::Quat::Euler(p.pitch, 40, 0));
        const engine::Vector3 a = head->acceleration();
        EXPECT_EQ(std::abs(a.z) > 0.7f && std::abs(a.x) <= 0.3f && std::abs(a.y) <= 0.3f, p.flat)
            << a.x << " " << a.y << " " << a.z;
    }
}

}  // namespace
