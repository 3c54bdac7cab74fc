/*
 * Exercises lobby tiles inside a carousel: titles, hover state, ray blocking, cached thumbnails
 * and logos, and work still waiting when a tile or the list goes away. Tests add experiences to
 * the fixture's catalogue, lay out the tiles, then call a tile directly or step the engine so that
 * per-frame and delayed work can run. Layout has to come before a tile is fetched, since tiles are
 * taken from the carousel by slot. The thumbnail-loading flag is static and shared between tiles,
 * so the test that holds it also releases it.
 */
#include "ui/VRE_Button.h"

#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/MeshRenderer.h"
#include "engine/PointerEventData.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "ui/CircularSpinner.h"
#include "ui/TileTemplates.h"
#include "ui/TileTextures.h"
#include "ui/VRE_SubButtons.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "LobbyUiFixture.h"

namespace uitest {
namespace {

class TileTest : public UiFixture {
protected:
    TileTest() {
        ui::RegisterTileTemplates(engine);
        carousel = &engine.CreateObject("Carousel").AddComponent<ui::VR_Gui_VRESlideshow>();
        Step();
    }
    void Step(double seconds = 0.02) {
        clock.Advance(seconds);
        engine.Step();
    }
    void Layout(int n) {
        carousel->SetButtonsQuantity(n);
        carousel->UpdateButtonsPositions();
    }
    // Neither the slot nor the child lookup is checked, so the slot must be below the quantity
    // last laid out.
    ui::VRE_Button& Tile(int slot) {
        engine::SceneObject* child = carousel->tiles()[static_cast<std::size_t>(slot)]->FindChild("Button_Activate");
        return *child->GetComponent<ui::VRE_Button>();
    }
    std::string Title(int slot) { return Tile(slot).m_VREInfoText->text(); }
    engine::PointerEventData pointer{};
    ui::VR_Gui_VRESlideshow* carousel = nullptr;
};

TEST_F(TileTest, TitlePrefixFollowsTheExperienceState) {
    struct Case {
        bool loaded, downloading, viewed, published;
        const char* title;
    };
    // The rows show which state wins. An experience that is not loaded gets no [NEW] even if
    // unviewed, and a running download keeps the failure prefix away (third row). In the last row
    // the unpublished status replaces the failure prefix.
    const Case cases[] = {
        {true, false, false, true, "[NEW] Harbour"},
        {true, true, true, true, "Harbour"},
        {false, true, false, true, "Harbour"},
        {false, false, false, true, "[Unable to load] Harbour"},
        {false, false, true, false, "[Not Currently Available] Harbour"},
    };
    auto vre = AddVre("harbour", "Harbour");
    Layout(1);
    for (const Case& c : cases) {
        vre->isLoaded = c.loaded;
        vre->hasViewed = c.viewed;
        vre->status = c.published ? "published" : "draft";
        catalogue->isDownloading = c.downloading;
        // Called directly with no engine step in between, so the title compared below is the one
        // this call produced for the row.
        Tile(0).RefreshTitleText();
        EXPECT_EQ(Title(0), c.title) << c.loaded << c.downloading << c.viewed << c.published;
    }
}

TEST_F(TileTest, AHoveredTileShowsViewLoadingAndTheSpinnerOnlyForTheDownloadingExperience) {
    auto a = AddVre("a", "Alpha");
    auto b = AddVre("b", "Beta");
    a->isLoaded = true;
    Layout(2);
    catalogue->isDownloading = true;
    // The download flag covers the whole catalogue, while this slug singles out Beta. Both tiles
    // are hovered, so only the slug can decide which one spins.
    catalogue->downloadQueueSlug = "b";
    Tile(0).OnPointerEnter(pointer);
    Tile(1).OnPointerEnter(pointer);
    Step();
    EXPECT_TRUE(Tile(0).isActive);
    EXPECT_TRUE(Tile(0).m_VREButtonOpen->cg->blocksRaycasts);
    EXPECT_EQ(Tile(0).m_LoadingText->text(), "");
    EXPECT_FALSE(Tile(0).spinner->isVisible);
    EXPECT_EQ(Title(0), "[NEW] Alpha");
    // Not loaded while a download runs: bare name, the loading line, View takes no rays.
    EXPECT_FALSE(Tile(1).m_VREButtonOpen->cg->blocksRaycasts);
    EXPECT_EQ(Tile(1).m_LoadingText->text(), "Loading...");
    EXPECT_TRUE(Tile(1).spinner->isVisible);
    EXPECT_EQ(Title(1), "Beta");
    EXPECT_EQ(Tile(1).myTransform->sizeDelta, (engine::Vector2{1250.0f, 1000.0f}));
    EXPECT_FALSE(Tile(1).m_VREButtonRetry->gameObject().activeSelf());
    // Leaving: back to rest a little later, unless the pointer went onto a sub-button.
    Tile(0).m_VREButtonDetail->OnPointerEnter(pointer);
    Tile(0).OnPointerExit(pointer);
    Tile(1).OnPointerExit(pointer);
    // The return to rest happens in a step, not in the exit call, and a single step of 0.02 s is
    // enough for it.
    Step();
    EXPECT_TRUE(Tile(0).isActive);
    EXPECT_FALSE(Tile(1).isActive);
    EXPECT_FALSE(Tile(1).spinner->isVisible);
    EXPECT_FALSE(Tile(1).m_VREButtonOpen->gameObject().activeSelf());
}

TEST_F(TileTest, TilesTakeRaysOnlyInTheLobbyWithNoModalPanelOpen) {
    AddVre("a", "Alpha");
    Layout(1);
    // Steps before reading, because the canvas group follows the scene state and the panel flags
    // frame by frame. Rays count as taken only if the group both blocks raycasts and is
    // interactable.
    auto rays = [&] {
        Step();
        return Tile(0).myCanvasGroup->blocksRaycasts && Tile(0).myCanvasGroup->interactable;
    };
    EXPECT_TRUE(rays());
    sceneMaster->sceneState = device::VRSceneState::VR_PANEL_DETAIL;
    EXPECT_FALSE(rays());
    Tile(0).OnPointerEnter(pointer);
    EXPECT_FALSE(Tile(0).isActive);
    sceneMaster->sceneState = device::VRSceneState::VR_LOBBY;
    // Raises one flag at a time, so each panel has to block the rays alone. The flags are static;
    // EXPECT does not leave the test on a failure, so the flag is still lowered before the next
    // one is tried.
    for (bool* flag : {&standalone::StandaloneViewUtils::isTutorialOpen, &standalone::StandaloneViewUtils::isUpdatePanelOpen,
                       &standalone::StandaloneViewUtils::isOfflinePanelOpen}) {
        *flag = true;
        EXPECT_FALSE(rays());
        *flag = false;
    }
    EXPECT_TRUE(rays());
}

TEST_F(TileTest, RefreshLoadsCachedThumbnailsAtOnceAndCountsEightPixelSidesAsFailed) {
    auto good = AddVre("good", "Good");
    auto thin = AddVre("thin", "Thin");
    auto missing = AddVre("missing", "Missing");
    auto draft = AddVre("draft", "Draft");
    // An unpublished experience without a file. It ends up with the placeholder and yet marked as
    // loaded, unlike the published one whose file is missing.
    draft->status = "draft";
    ASSERT_TRUE(WriteImage("good-1.thumb", 32, 20, 200, 10, 10));
    // One side of eight pixels is enough to count as failed, although the other side is 400.
    ASSERT_TRUE(WriteImage("thin-1.thumb", 8, 400, 10, 200, 10));
    Layout(4);
    carousel->RefreshButtons();
    // No step was made since the refresh, so the cached files were handled inside that call and
    // the shared flag was given back.
    EXPECT_FALSE(ui::VRE_Button::isLoadingThumb);
    ASSERT_TRUE(Tile(0).mat_Thumbnail->mainTexture());
    EXPECT_EQ(Tile(0).mat_Thumbnail->mainTexture()->width(), 32);
    EXPECT_TRUE(good->thumbLoaded);
    EXPECT_TRUE(ui::IsPlaceholder(Tile(1).mat_Thumbnail->mainTexture()));
    EXPECT_FALSE(thin->thumbLoaded);
    EXPECT_TRUE(ui::IsPlaceholder(Tile(2).mat_Thumbnail->mainTexture()));
    EXPECT_FALSE(missing->thumbLoaded);
    EXPECT_TRUE(ui::IsPlaceholder(Tile(3).mat_Thumbnail->mainTexture()));
    EXPECT_TRUE(draft->thumbLoaded);
    // A loaded thumbnail is not read again; the failed ones are tried on the next refresh.
    ASSERT_TRUE(WriteImage("thin-1.thumb", 16, 16, 10, 200, 10));
    auto before = Tile(0).mat_Thumbnail->mainTexture();
    carousel->RefreshButtons();
    // Compares the texture itself and not its size, which shows that the first tile kept what it
    // had instead of loading an equal picture again.
    EXPECT_EQ(Tile(0).mat_Thumbnail->mainTexture(), before);
    EXPECT_TRUE(thin->thumbLoaded);
}

TEST_F(TileTest, AServiceSlugThatNamesAnotherFolderIsAMissingFile) {
    auto vre = AddVre("evil", "Evil");
    (*vre->sgs->front()->fprs)[0]->slug = "../outside";
    // The file outside the folder really exists, so the placeholder comes from refusing the name
    // and not from a read that found nothing.
    ASSERT_TRUE(WriteImage("../outside.thumb", 16, 16, 1, 2, 3));
    Layout(1);
    engine::ScopedLogCapture log;
    carousel->RefreshButtons();
    EXPECT_TRUE(ui::IsPlaceholder(Tile(0).mat_Thumbnail->mainTexture()));
    EXPECT_FALSE(vre->thumbLoaded);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "refused a file name"));
}

TEST_F(TileTest, CachedLogosArriveStaggeredAndALogoForAReplacedListIsDropped) {
    auto a = AddVre("a", "Alpha");
    auto b = AddVre("b", "Beta");
    a->logoSlug = b->logoSlug = "co.png";
    // Logo files are named after the experience's slug: both experiences share one logoSlug, yet
    // each has a file of its own.
    ASSERT_TRUE(WriteImage("a.logo", 300, 100, 0, 0, 255));
    ASSERT_TRUE(WriteImage("b.logo", 100, 200, 0, 255, 0));
    Layout(2);
    carousel->RefreshButtons();
    Step();
    Step();
    EXPECT_TRUE(a->logoLoaded);
    EXPECT_TRUE(Tile(0).m_Logo->enabled());
    // The 300 by 100 picture keeps its 3:1 shape: at a width of 0.82 the height is 0.82 / 3 =
    // 0.2733.
    EXPECT_NEAR(Tile(0).m_Logo->rectTransform().sizeDelta.x, 0.82f, 1e-4f);
    EXPECT_NEAR(Tile(0).m_Logo->rectTransform().sizeDelta.y, 0.2733f, 1e-4f);
    EXPECT_FALSE(b->logoLoaded);  // slot 1 waits 0.15 s after reading its file
    // The list is replaced before slot 1's logo lands.
    (*catalogue->vres)[1] = std::make_shared<content::VRE>(*b);
    (*catalogue->vres)[1]->slug = "other";
    // Outlasts the 0.15 s wait. The delayed logo now finds a different object with another slug in
    // entry 1, so neither the old experience nor the tile may receive it.
    Step(0.2);
    Step();
    EXPECT_FALSE(b->logoLoaded);
    EXPECT_FALSE(Tile(1).m_Logo->texture);
}

TEST_F(TileTest, SpinnerTriggersOnlyOnAChange) {
    AddVre("a", "Alpha");
    Layout(1);
    ui::CircularSpinner& s = *Tile(0).spinner;
    s.FadeIn();
    s.FadeIn();
    EXPECT_TRUE(s.isVisible);
    // isVisible changes with the call itself, while the alpha is read after a step has let the
    // fade take effect.
    Step();
    EXPECT_FLOAT_EQ(s.GetComponent<engine::CanvasGroup>()->alpha(), 1.0f);
    s.FadeOut();
    Step();
    EXPECT_FLOAT_EQ(s.GetComponent<engine::CanvasGroup>()->alpha(), 0.0f);
}

TEST_F(TileTest, ATileDestroyedWhileItsThumbnailStepWaitsIsLeftAlone) {
    AddVre("a", "Alpha");
    AddVre("b", "Beta");
    Layout(2);
    ui::VRE_Button::isLoadingThumb = true;  // another step holds the flag
    // With the flag held elsewhere, the thumbnail steps of both tiles have to wait.
    carousel->RefreshButtons();
    // Shrinking to one tile removes slot 1 while its thumbnail step is still waiting.
    carousel->SetButtonsQuantity(1);
    carousel->UpdateButtonsPositions();
    Step();
    ui::VRE_Button::isLoadingThumb = false;
    Step();
    Step();
    // The flag must end up clear: a waiting step that took it for a destroyed tile and never gave
    // it back would hold up later thumbnails.
    EXPECT_FALSE(ui::VRE_Button::isLoadingThumb);
    EXPECT_EQ(carousel->tiles().size(), 1u);
}

}  // namespace
}  // namespace uitest
