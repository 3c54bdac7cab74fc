// The markers as the renderer draws them: each kind's colour is found in both
// eye views where its placement puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "poi/PoiTemplates.h"
#include "poi/VR_HotspotManager.h"
#include "render/GlRenderer.h"
#include "render/SceneFixtures.h"
#include "render/SceneRenderer.h"
#include "viewer/VREMaster.h"

namespace poitest {
namespace {

using rendertest::Rgba;

// Channels are scaled and rounded, so 0.5 gives 127.5 and then 128. The alpha is fixed at 255
// whatever the marker's colour says, because the comparison is against pixels of a finished
// picture.
Rgba Of(const engine::Color& c) {
    auto b = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

TEST(PoiRenderTest, EachMarkerIsDrawnWhereItsStoredPointPutsIt) {
    // The manager is reached through static state, so it is reset here and again at the end.
    // Otherwise this test and its neighbours in the same process could see each other's manager.
    poi::VR_HotspotManager::ResetForTests();
    rendertest::StereoWorld world;
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{64, 64}, {128, 64}, 16, 16}, error);
    if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
    render::SceneRenderer scene(world.engine, *renderer, render::TextRasterizer::Create({}, error),
                                render::SceneRenderer::Options{false});
    world.ui->gameObject().SetTag("MainCamera");

    auto fpr = std::make_shared<content::FPRV2>();
    fpr->slug = "hall-1";
    // Stored points (x, y, z) stand at (-0.01 z, 1.4 + 0.01 y, 0.01 x).
    fpr->fprAdjData = content::MakeArray<content::FPRv2_AdjData>();
    // Only the x of the point is set. By the mapping above, 300 lands 3 units ahead at height 1.4,
    // the hotspot row of the table below.
    content::FPRv2_AdjData nav;
    nav.id = "garden";
    nav.overrX = 300;
    fpr->fprAdjData->push_back(nav);
    // All three spot kinds share one id and asset id; only the position tells them apart.
    // spot(300, 0, -50) maps to (0.5, 1.4, 3), so a negative stored z lies to the right.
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
    fpr->fprTextspots->push_back({spot(300, 0, -50)});
    fpr->fprImagespots = content::MakeArray<content::FPRv2_ImageHotspot>();
    fpr->fprImagespots->push_back({spot(300, 0, 50)});
    fpr->fprVideospots = content::MakeArray<content::FPRv2_VideoHotspot>();
    fpr->fprVideospots->push_back({spot(300, 45, 0)});
    fpr->fprAudspots = content::MakeArray<content::FPRv2_AudioHotspot>();
    // The audio spot is filled field by field instead of through the helper. Its y of -45 gives
    // 1.4 - 0.45 = 0.95, below the eye line, as the video spot's 45 gives 1.85 above it.
    content::FPRv2_AudioHotspot audio;
    audio.id = "au";
    audio.assetId = "clip";
    audio.x = 300;
    audio.y = -45;
    fpr->fprAudspots->push_back(audio);

    auto vre = std::make_shared<content::VRE>();
    vre->slug = "house";
    auto sg = std::make_shared<content::SceneGroup>();
    sg->slug = "hall";
    sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    sg->fprs->push_back(fpr);
    vre->sgs->push_back(sg);
    auto& catalogue = world.engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
    catalogue.vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
    // The slug has to equal the one given to the experience above, since it is what names the
    // current entry in the list.
    catalogue.curVRESlug = "house";
    poi::BuildPointsOfInterest(world.engine, {nullptr, &catalogue, {}, nullptr, nullptr, nullptr, nullptr});
    world.Step();
    // The flags are written directly, in place of a real load, after the points of interest were
    // built and stepped once. The manager is then updated by hand so that the evaluators meet the
    // loaded render.
    catalogue.hasLoaded = true;
    catalogue.isLobby = false;
    world.engine.FindObjectOfType<poi::VR_HotspotManager>()->CustomUpdate();
    // Nothing below asks for a draw, so the eye pictures read later have to come out of these
    // steps.
    world.Step();
    world.Step();

    // The expected place is in world space, worked out by hand from the stored points, so an error
    // in the mapping cannot cancel itself out.
    struct Case {
        const char* what;
        engine::Vector3 at;
        engine::Color colour;
    };
    const Case cases[] = {
        {"hotspot", {0, 1.4f, 3}, poi::MarkerColours::kHotspot},
        {"text spot", {0.5f, 1.4f, 3}, poi::MarkerColours::kTextspot},
        {"image spot", {-0.5f, 1.4f, 3}, poi::MarkerColours::kImagespot},
        {"video spot", {0, 1.85f, 3}, poi::MarkerColours::kVideospot},
        {"audio spot", {0, 0.95f, 3}, poi::MarkerColours::kAudspot},
    };
    const auto size = renderer->eyeSize();
    for (const auto& c : cases) {
        for (auto [eye, camera] : {std::pair{render::Eye::Left, world.left}, std::pair{render::Eye::Right, world.right}}) {
            SCOPED_TRACE(std::string(c.what) + (eye == render::Eye::Left ? " left" : " right"));
            // The offset is used without undoing any rotation, which holds only while the eye
            // cameras look straight along +z.
            const engine::Vector3 d = c.at - camera->transform().position();
            const float t = std::tan(camera->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
            // This is a plain pinhole projection: the slope d.x / d.z is divided by the half-width
            // of the view at distance 1. A point straight ahead gives 0.5, which becomes column 31
            // in an eye 64 pixels wide.
            const float fx = 0.5f + 0.5f * (d.x / d.z) / (t * camera->aspect());
            // The sign is turned because picture rows count downwards while world y grows upwards.
            const float fy = 0.5f - 0.5f * (d.y / d.z) / t;
            // The eyes' lens-centred frusta shift the view a little: look around the point.
            const auto pixels = renderer->ReadEyePixels(eye);
            const int px = static_cast<int>(fx * static_cast<float>(size.width - 1));
            const int py = static_cast<int>(fy * static_cast<float>(size.height - 1));
            bool found = false;
            // The window is wider than it is tall and is clamped to the picture. Both loop
            // conditions test found, so the first matching pixel ends the whole search.
            for (int y = std::max(0, py - 4); y <= std::min(size.height - 1, py + 4) && !found; ++y) {
                for (int x = std::max(0, px - 10); x <= std::min(size.width - 1, px + 10) && !found; ++x) {
                    found = rendertest::RgbNear(rendertest::PixelAt(pixels, size, x, y), Of(c.colour), 8);
                }
            }
            EXPECT_TRUE(found) << "near pixel (" << px << ", " << py << ")";
            // A pixel near the corner must not have the colour, or a view flooded with it would
            // pass the search above.
            EXPECT_FALSE(rendertest::RgbNear(rendertest::PixelAt(pixels, size, 2, 2), Of(c.colour), 8));
        }
    }
    poi::VR_HotspotManager::ResetForTests();
}

}  // namespace
}  // namespace poitest
