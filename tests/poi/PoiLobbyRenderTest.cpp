// The lobby as the app assembles it, against the local content service: a
// downloaded render is shown with one marker of each kind and a drawing
// markup, and the headless renderer draws each marker's colour where its
// placement puts it in the two eye views.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Camera.h"
#include "poi/MarkupEvaluator.h"
#include "poi/PoiMath.h"
#include "poi/PoiTemplates.h"
#include "poi/VR_HotspotEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "render/GlRenderer.h"
#include "render/RenderFixtures.h"
#include "render/SceneRenderer.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/LobbyServiceFixture.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace poitest {
namespace {

using rendertest::Rgba;

// Each channel is scaled from 0..1 to 0..255 and rounded, so 0.5 becomes 127.5 and then 128. Alpha
// is fixed at 255 whatever the colour holds, so a translucent colour is compared as if it were
// opaque.
Rgba Of(const engine::Color& c) {
    auto b = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

// The poi classes keep state at class level that outlives one test, such as the static isHidden
// set below. Both resets run before the base teardown, so the next test does not inherit this
// one's setup.
class PoiLobbyRenderTest : public lobbytest::LobbyServiceTest {
protected:
    void TearDown() override {
        poi::VR_HotspotManager::ResetForTests();
        poi::MarkupEvaluator::ResetForTests();
        lobbytest::LobbyServiceTest::TearDown();
    }
};

// The picture is twice as wide as high, matching the drawing's aspect of 2, and has one flat
// colour. A sample that misses the exact centre therefore still reads the same red.
const char* kRedSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'><rect width='64' height='32' fill='#ff0000'/></svg>";

TEST_F(PoiLobbyRenderTest, ARenderFromTheServiceShowsEachMarkerWhereItsPointPutsIt) {
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{128, 128}, {256, 128}, 16, 16}, error);
    // A machine without a usable GL context skips the test instead of failing it, and the reason
    // is in error. This must come before the renderer is dereferenced on the next line.
    if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
    render::SceneRenderer scene(engine, *renderer, render::TextRasterizer::Create({}, error),
                                render::SceneRenderer::Options{false});
    engine.LoadScene(app::kMainLobbyScene);
    Frame();
    auto* sm = engine.FindObjectOfType<viewer::VR_SceneMaster>();
    auto* vm = engine.FindObjectOfType<viewer::VREMaster>();
    ASSERT_TRUE(sm && vm);
    const std::string code = RegisteredDevice();
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(service->SetDeviceVres(code, {"demo-harbour"}, error)) << error;
    ASSERT_TRUE(service->BindDevice(code, "owner@example.com", "Olive Owner"));
    // The list pointer is tested before its size and its first entry, because it may still be null
    // while the device waits for its content. The binding above has to come first, since it ties
    // the registered code to an owner.
    ASSERT_TRUE(RunUntil([&] { return vm->vres && vm->vres->size() == 1 && vm->vres->at(0)->isLoaded; }, 120.0));

    // The service's render carries its navigation hotspots; the other kinds are laid on the same record.
    vm->SetVREIdx(0);
    // This is the experience's own record, not a copy, so all that is added below is in place when
    // EnableFPRMode enters the room. Adding it after that call would come too late for the markers
    // checked here.
    auto fpr = vm->vres->at(0)->GetCurFPR();
    ASSERT_TRUE(fpr);
    ASSERT_GT(content::CountOf(fpr->fprAdjData), 0u) << "the demo's hotspots come from the service";
    // Counted before the test adds its own hotspot, so the later check can expect exactly one more
    // than the service sent.
    const std::size_t fromService = content::CountOf(fpr->fprAdjData);
    content::FPRv2_AdjData ahead;
    ahead.id = (*vm->vres->at(0)->sgs)[0]->slug;
    ahead.overrX = 300;
    fpr->fprAdjData->push_back(ahead);
    // Stored units are hundredths of a world unit and the axes are swapped: world x is -z / 100,
    // height is 1.4 + y / 100 and world z is x / 100. The text spot (300, 0, -45) so lands at
    // (0.45, 1.4, 3), to the right of the centre.
    auto spot = [](float x, float y, float z) {
        content::FPRv2_LinkSpot s;
        s.id = "s";
        s.assetId = "a";
        s.x = x;
        s.y = y;
        s.z = z;
        return s;
    };
    fpr->fprTextspots = content::MakeArray<content::FPRv2_TextHotspot>();
    fpr->fprTextspots->push_back({spot(300, 0, -45)});
    fpr->fprImagespots = content::MakeArray<content::FPRv2_ImageHotspot>();
    fpr->fprImagespots->push_back({spot(300, 0, 45)});
    fpr->fprVideospots = content::MakeArray<content::FPRv2_VideoHotspot>();
    fpr->fprVideospots->push_back({spot(300, 45, 0)});
    fpr->fprAudspots = content::MakeArray<content::FPRv2_AudioHotspot>();
    content::FPRv2_AudioHotspot audio;
    audio.id = "au";
    audio.assetId = "clip";
    audio.x = 300;
    audio.y = -45;
    fpr->fprAudspots->push_back(audio);
    fpr->fprMarkups = content::MakeArray<content::FPRv2_Markup>();
    content::FPRv2_Markup drawing;
    drawing.id = "m";
    drawing.aspect = 2;
    drawing.width = 1;
    drawing.height = 1;
    // A negative pitch looks up. With -25 the drawing's centre stands 20 units away at a height of
    // about 9.85, well clear of the five markers 3 units ahead.
    drawing.rotX = -25;
    drawing.svg = kRedSvg;
    fpr->fprMarkups->push_back(drawing);
    poi::MarkupEvaluator::isHidden = false;  // as the room's "show_markup" does

    sm->guiMaster()->EnableFPRMode(false);
    // Waiting for the decoder inside the condition lets its background work finish before the
    // loaded state is asked for, so the result depends less on how fast the machine decodes.
    ASSERT_TRUE(RunUntil(
        [&] {
            decoder->WaitUntilIdle(std::chrono::milliseconds(200));
            return vm->HasLoaded();
        },
        10.0));
    RunFor(3.0);  // past the fade, when the viewing masks hold

    struct Case {
        const char* what;
        engine::Vector3 at;
        engine::Color colour;
    };
    auto* navigation = engine.FindObjectOfType<poi::VR_HotspotEvaluator>();
    ASSERT_TRUE(navigation);
    std::size_t shown = 0;
    // Markers can exist without being shown, so the active ones are counted instead of taking
    // markerCount. The bool adds 1 or 0.
    for (std::size_t i = 0; i < navigation->markerCount(); ++i) shown += navigation->markerObject(i)->activeSelf();
    EXPECT_EQ(shown, fromService + 1) << "every hotspot of the service's render is placed";
    const Case cases[] = {
        {"hotspot", {0, 1.4f, 3}, poi::MarkerColours::kHotspot},
        {"text spot", {0.45f, 1.4f, 3}, poi::MarkerColours::kTextspot},
        {"image spot", {-0.45f, 1.4f, 3}, poi::MarkerColours::kImagespot},
        {"video spot", {0, 1.85f, 3}, poi::MarkerColours::kVideospot},
        {"audio spot", {0, 0.95f, 3}, poi::MarkerColours::kAudspot},
        {"drawing", poi::DrawingAnchor(-25, 0), {1, 0, 0, 1}},
    };
    engine::Camera* eyes[2] = {nullptr, nullptr};
    // The eye cameras are picked by their stereoEye value, and a camera set to neither eye is
    // passed over. The assertion after the loop stops the test if one of the two is absent.
    for (engine::Camera* c : engine.FindObjectsOfType<engine::Camera>()) {
        if (c->stereoEye == engine::CameraEye::Left) eyes[0] = c;
        if (c->stereoEye == engine::CameraEye::Right) eyes[1] = c;
    }
    ASSERT_TRUE(eyes[0] && eyes[1]);
    const auto size = renderer->eyeSize();
    for (const auto& c : cases) {
        for (int e = 0; e < 2; ++e) {
            SCOPED_TRACE(std::string(c.what) + (e == 0 ? " left" : " right"));
            const engine::Camera& camera = *eyes[e];
            // Subtracting the camera position and undoing its rotation gives the point in the
            // eye's own axes, with z as the depth ahead. The depth must be positive before the
            // divisions below: zero has no projection, and a point behind would come out mirrored.
            const engine::Vector3 local =
                engine::Quat::Inverse(camera.transform().rotation()) * (c.at - camera.transform().position());
            ASSERT_GT(local.z, 0.0f) << "in front of the eye";
            const float t = std::tan(camera.fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
            // Dividing by depth and by the half-view tangent gives -1..1 across the view, which is
            // then moved to 0..1 and scaled to the last column. A point straight ahead gives 0.5,
            // so column 63 in a view 128 wide.
            const int px = static_cast<int>((0.5f + 0.5f * (local.x / local.z) / (t * camera.aspect())) *
                                            static_cast<float>(size.width - 1));
            // The sign is turned against the x formula because rows count from the top: a higher
            // point must give a smaller row.
            const int py =
                static_cast<int>((0.5f - 0.5f * (local.y / local.z) / t) * static_cast<float>(size.height - 1));
            const auto pixels = renderer->ReadEyePixels(e == 0 ? render::Eye::Left : render::Eye::Right);
            bool found = false;
            // The lens-centred frusta shift the view a little: look around the point.
            for (int y = std::max(0, py - 8); y <= std::min(size.height - 1, py + 8) && !found; ++y) {
                for (int x = std::max(0, px - 12); x <= std::min(size.width - 1, px + 12) && !found; ++x) {
                    found = rendertest::RgbNear(rendertest::PixelAt(pixels, size, x, y), Of(c.colour), 10);
                }
            }
            EXPECT_TRUE(found) << "near pixel (" << px << ", " << py << ")";
        }
    }
}

}  // namespace
}  // namespace poitest
