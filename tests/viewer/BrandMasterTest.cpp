/*
 * Checks the branding shown around an experience: the size of the logo quad, the intro that dims
 * the view and fades the logo, the watermarks, and the branding panel's modes. BrandingTest wires
 * a BrandMaster and a watermark to a catalogue of two experiences, of which only the first has a
 * logo file and a watermark. Show and Lobby drive the catalogue through a complete load or unload,
 * and the tests then read the quad, the backdrop and the material at chosen times.
 */
#include "viewer/BrandMaster.h"

#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "platform/ImageEncoder.h"
#include "ui/VR_Gui_Background.h"
#include "viewer/VR_Gui_BrandingPanel.h"
#include "viewer/VR_Gui_Watermark.h"
#include "viewer/ViewerFixture.h"

namespace viewertest {
namespace {

struct AspectCase {
    // The picture's size in pixels, followed by the expected scale of the quad; the picture's
    // height goes to z, while y stays at 1.
    int w, h;
    float x, z;
};

TEST(BrandMasterAspect, TheLogoQuadFitsThePicture) {
    // A clearly wide picture gets x = 0.3 and a z that follows its ratio: 400x200 gives 0.3 * 200
    // / 400 = 0.15. One close to square gets x = 0.125 instead, so 210x200 comes out smaller than
    // 300x200.
    const AspectCase cases[] = {{400, 200, 0.3f, 0.15f},
                                {200, 400, 0.10395f, 0.21f},
                                {210, 200, 0.125f, 0.125f * 200.0f / 210.0f},  // float ratios, never integer ones
                                {300, 200, 0.3f, 0.2f},
                                {100, 100, 0.125f, 0.125f}};
    for (const AspectCase& c : cases) {
        const engine::Vector3 s = viewer::BrandMaster::LogoScale(c.w, c.h);
        EXPECT_NEAR(s.x, c.x, 1e-5f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.y, 1.0f);
        EXPECT_NEAR(s.z, c.z, 1e-5f) << c.w << "x" << c.h;
    }
}

class BrandingTest : public ViewerTest {
protected:
    void SetUp() override {
        engine::SceneObject& bg = engine.CreateObject("Canvas_Background");
        backdrop = &bg.AddComponent<engine::CanvasGroup>();
        backdrop->SetAlpha(0.0f);
        side = &engine.CreateObject("Side", &bg).AddComponent<engine::Image>();
        bg.AddComponent<ui::VR_Gui_Background>();

        engine::SceneObject& panel = engine.CreateObject("LogoPanel");
        engine::SceneObject& quad = engine.CreateObject("LogoQuad", &panel);
        logoQuad = &quad.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Transparent"));
        // Hidden at the start, so that finding it active after a load proves that the intro
        // switched it on.
        quad.SetActive(false);
        brand = &panel.AddComponent<viewer::BrandMaster>();
        brand->debugMRBrandLogo = logoQuad;

        wm = &engine.CreateObject("Watermarks").AddComponent<viewer::VR_Gui_Watermark>();
        for (auto* h : {&wm->wmL, &wm->wmR, &wm->wmF, &wm->wmB}) *h = &engine.CreateObject("wm", &wm->gameObject());
        // Only wmL is scaled here. The watermark test reads the same scale back from wmF, so the
        // component has to carry it over to the others.
        wm->wmL->transform().SetLocalScale({2, 2, 2});
        wm->matWm = std::make_shared<engine::Material>("Unlit/Transparent");

        // Has two renders, so a test can change render without changing experience. The other
        // experience has one render and is given no watermark state.
        a = GridExperience("a", 1, 2);
        a->logoSlug = "http://cdn/a/logo.png";
        a->watermarkState = 1;
        b = GridExperience("b", 1, 1);
        b->logoSlug = "http://cdn/b/logo.png";
        vm = &MakeCatalogue(List({a, b}));
        brand->vreMaster = vm;
        // The catalogue was given no link to the brand master, so it must have found it; without
        // that link no load would reach the intro.
        ASSERT_EQ(vm->brandMaster.get(), brand);

        // An opaque white 400x200 picture with four bytes a pixel, the first size in the aspect
        // table, so the quad should end at 0.3 by 0.15. No such file is written for the second
        // experience.
        std::vector<std::uint8_t> pixels(400 * 200 * 4, 255);
        std::string error;
        ASSERT_TRUE(platform::ImageEncoder::WritePng(data.file("a.logo"), 400, 200, pixels, error)) << error;
    }
    // One render load up to its loaded flag, as the catalogue drives it.
    void Show(std::int32_t vreIdx, std::int32_t render) {
        // The load call is not told what to show, so both the experience and the render index have
        // to be set before it.
        vm->vreIdx = vreIdx;
        (*(*vm->vres)[static_cast<std::size_t>(vreIdx)]->sgs)[0]->fprIdx = render;
        vm->LoadFPRCubemap(false, viewer::ViewType::DEFAULT);
        Frame();
        RunFor(0.3);
        AnswerFaces();
        Frames(3);
        ASSERT_TRUE(vm->HasLoaded());
    }
    void Lobby() {
        // Going back to the lobby is a load too: its faces must be answered before HasLoaded turns
        // true.
        vm->UnloadFPRCubemap(false, false);
        AnswerFaces();
        Frames(3);
        ASSERT_TRUE(vm->HasLoaded());
    }

    engine::CanvasGroup* backdrop = nullptr;
    engine::Image* side = nullptr;
    engine::MeshRenderer* logoQuad = nullptr;
    viewer::BrandMaster* brand = nullptr;
    viewer::VR_Gui_Watermark* wm = nullptr;
    std::shared_ptr<content::VRE> a, b;
    viewer::VREMaster* vm = nullptr;
};

TEST_F(BrandingTest, TheIntroRunsForEachNewExperienceAndNotBetweenItsRenders) {
    Show(0, 0);
    EXPECT_EQ(brand->introsStarted(), 1);
    Show(0, 1);  // another render of A
    EXPECT_EQ(brand->introsStarted(), 1);
    Lobby();
    EXPECT_EQ(brand->introsStarted(), 1);
    Show(0, 0);  // A again from the lobby counts as new
    EXPECT_EQ(brand->introsStarted(), 2);
    Show(1, 0);
    EXPECT_EQ(brand->introsStarted(), 3);
}

TEST_F(BrandingTest, TheIntroDimsFadesTheLogoInAndOutAndFitsTheQuad) {
    Show(0, 0);
    // Read right after the load, before any more time passes: the dimming is at full strength from
    // the start and is not faded in.
    EXPECT_TRUE(logoQuad->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(backdrop->alpha(), 1.0f);
    EXPECT_EQ(side->color, (engine::Color{0, 0, 0, 0.7f}));
    RunFor(0.3);
    const engine::Vector3 scale = logoQuad->transform().localScale();
    EXPECT_NEAR(scale.x, 0.3f, 1e-5f);
    EXPECT_NEAR(scale.z, 0.15f, 1e-5f);
    ASSERT_NE(logoQuad->sharedMaterial()->mainTexture(), nullptr);
    // Now 0.9 s after the load, with the logo fully faded in; 2 s later the intro is over, the
    // quad is hidden and the backdrop is back at 0.
    RunFor(0.6);
    EXPECT_FLOAT_EQ(logoQuad->sharedMaterial()->color().a, 1.0f);
    RunFor(2.0);
    EXPECT_FALSE(logoQuad->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(backdrop->alpha(), 0.0f);
    EXPECT_EQ(side->color, (engine::Color{0, 0, 0, 0.4f}));
}

TEST_F(BrandingTest, AMissingLogoStillRunsTheIntroWithAnEmptyQuad) {
    Show(1, 0);  // no "b.logo" in the cache
    // Long enough for a picture to have been fitted, as the test above finds one after 0.3 s.
    RunFor(0.5);
    EXPECT_EQ(brand->introsStarted(), 1);
    EXPECT_EQ(logoQuad->sharedMaterial()->mainTexture(), nullptr);
    EXPECT_FLOAT_EQ(logoQuad->transform().localScale().x, 1.0f);  // no fit without a picture
}

TEST_F(BrandingTest, WatermarksFollowTheExperiencesStateAndHideInTheLobby) {
    EXPECT_FALSE(wm->shown());
    // SetUp gives these objects no positions, so the component has laid them out before the first
    // render is shown.
    EXPECT_EQ(wm->wmL->transform().localPosition(), (engine::Vector3{0, 0, 30}));
    EXPECT_EQ(wm->wmB->transform().localPosition(), (engine::Vector3{-30, 0, 0}));
    EXPECT_EQ(wm->wmF->transform().localScale(), (engine::Vector3{2, 2, 2}));
    Show(0, 0);
    EXPECT_TRUE(wm->shown());
    EXPECT_TRUE(wm->wmR->activeSelf());
    EXPECT_FLOAT_EQ(wm->matWm->color().a, 1.0f);
    Show(1, 0);  // watermarkState 0
    EXPECT_FALSE(wm->shown());
    // Showing the first experience again proves that the hidden state is not kept once a watermark
    // is due.
    Show(0, 0);
    EXPECT_TRUE(wm->shown());
    Lobby();
    EXPECT_FALSE(wm->shown());
    EXPECT_FLOAT_EQ(wm->matWm->color().a, 0.0f);
}

TEST(BrandingPanel, SevenClicksRunThroughTheModes) {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::SceneObject& o = engine.CreateObject("Panel");
    auto& panel = o.AddComponent<viewer::VR_Gui_BrandingPanel>();
    auto& bg = engine.CreateObject("Circle").AddComponent<engine::Image>();
    auto& logo = engine.CreateObject("Logo").AddComponent<engine::Image>();
    panel.imgBackground = &bg;
    panel.imgLogo = &logo;
    // Each click moves on first and then applies the mode, so the first click shows mode 1 and not
    // 0. There are six modes: the sixth click wraps to 0, with the circle gone and the logo full,
    // and the seventh repeats the first.
    const int wantIdx[] = {1, 2, 3, 4, 5, 0, 1};
    const float wantCircle[] = {1, 0.75f, 0.75f, 0.5f, 0.5f, 0, 1};
    const float wantLogo[] = {1, 1, 0.75f, 1, 0.5f, 1, 1};
    for (int i = 0; i < 7; ++i) {
        panel.OnPrimaryButtonDown();
        EXPECT_EQ(panel.idx, wantIdx[i]);
        EXPECT_FLOAT_EQ(bg.color.a, wantCircle[i]);
        EXPECT_FLOAT_EQ(logo.color.a, wantLogo[i]);
    }
}

}  // namespace
}  // namespace viewertest
