/*
 * Drives the paged thumbnail browser from outside: a test puts an experience into the catalogue,
 * sets the catalogue's flags by hand, runs a frame and reads the browser's texts, canvas groups
 * and tiles. The browser picks between its open button and a plain name label during that frame.
 * SetupPanels then opens it on the page that holds the viewed render, three tiles to a page.
 */
#include "ui/SG_GUIMaster.h"

#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "ui/LobbyPanels.h"
#include "ui/SG_Panel.h"
#include "ui/TileTextures.h"
#include "LobbyUiFixture.h"

namespace uitest {
namespace {

// Builds the browser into the fixture's UI object and runs one frame, so that its components have
// started before a test touches them.
class BrowserTest : public UiFixture {
protected:
    BrowserTest() {
        engine::SceneObject& menu = engine.CreateObject("Canvas_DragMenu");
        ui::BuildSceneGroupBrowser(*engine.Find("UI"), menu);
        browser = engine.FindObjectOfType<ui::SG_GUIMaster>();
        Step();
    }
    // The engine reads its time from the manual clock, so the clock has to move before the frame
    // or no time would pass in it.
    void Step() {
        clock.Advance(0.02);
        engine.Step();
    }
    // Views render `index` of an experience with `renders` renders, once loaded.
    void View(int renders, int index, const std::string& name = "Group") {
        // The index counts from 0 and slugs from 1: View(7, 4) views v-5.
        auto vre = AddVre("v", name, renders);
        vre->sgs->front()->name = name;
        vre->sgs->front()->fprIdx = index;
        catalogue->isLobby = false;
        catalogue->hasLoaded = true;
        // The browser makes its choice in this frame, so the list and both flags have to be set
        // before it.
        Step();
    }
    ui::SG_Panel& Tile(int i) { return *browser->panels[static_cast<std::size_t>(i)]; }
    // Full alpha alone is not enough: a control that is visible but lets rays through does not
    // count as shown.
    bool Shown(const engine::Handle<engine::CanvasGroup>& g) const { return g->alpha() == 1.0f && g->blocksRaycasts; }
    float Highlight(int i) { return Tile(i).btnPnl->imgHighlight->color.a; }
    ui::SG_GUIMaster* browser = nullptr;
};

TEST_F(BrowserTest, OpensOnThePageOfTheViewedRenderWithItHighlighted) {
    View(7, 4);
    EXPECT_TRUE(Shown(browser->cgSGButton));
    // Index 4 lies on page 4 / 3 + 1 = 2 at tile 4 % 3 = 1, so the page runs from v-4 to v-6 with
    // the middle tile lit. Seven renders make three pages, the last with a single tile.
    browser->SetupPanels();
    EXPECT_TRUE(browser->IsOpen());
    EXPECT_EQ(browser->txtPagination->text(), "Page 2 of 3");
    EXPECT_EQ(Tile(0)._fpr->slug, "v-4");
    EXPECT_EQ(Tile(1)._fpr->slug, "v-5");
    EXPECT_EQ(Tile(2)._fpr->slug, "v-6");
    EXPECT_FLOAT_EQ(Highlight(0), 0.0f);
    EXPECT_FLOAT_EQ(Highlight(1), 1.0f);
    EXPECT_TRUE(Shown(browser->cgBtnPrevPage));
    EXPECT_TRUE(Shown(browser->cgBtnNextPage));
    browser->NextPage();
    EXPECT_EQ(Tile(0)._fpr->slug, "v-7");
    // Tiles left over on the last page have to let go of the render they showed on the page
    // before. Their thumbnail is a mesh with its own switch, checked apart from the canvas alpha.
    EXPECT_FALSE(Tile(1)._fpr);
    EXPECT_FALSE(Tile(2)._fpr);
    EXPECT_FLOAT_EQ(Tile(1).cgPanel->alpha(), 0.0f);
    EXPECT_FALSE(Tile(2).mr_Thumbnail->enabled());
    EXPECT_FALSE(Shown(browser->cgBtnNextPage));
    EXPECT_FLOAT_EQ(Highlight(1), 0.0f);
    browser->NextPage();  // no page past the last
    EXPECT_EQ(browser->curPage, 3);
    browser->ClosePressed();
    EXPECT_FALSE(browser->IsOpen());
    EXPECT_FLOAT_EQ(browser->cgRoot->alpha(), 0.0f);
    EXPECT_FALSE(Tile(0).gameObject().activeSelf());
}

TEST_F(BrowserTest, ThreeRendersMakeOnePage) {
    // Three renders fill one page exactly, and a full page must not bring an empty second one.
    View(3, 0);
    browser->SetupPanels();
    EXPECT_EQ(browser->txtPagination->text(), "Page 1 of 1");
    EXPECT_FALSE(Shown(browser->cgBtnPrevPage));
    EXPECT_FALSE(Shown(browser->cgBtnNextPage));
    EXPECT_FLOAT_EQ(Highlight(0), 1.0f);
}

TEST_F(BrowserTest, OneRenderOrTheLobbyShowsTheLabel) {
    View(1, 0);
    EXPECT_FLOAT_EQ(browser->cgFprName->alpha(), 1.0f);
    EXPECT_FALSE(Shown(browser->cgSGButton));
    catalogue->vres->clear();
    // A frame with hasLoaded off lets the browser see the unload, so that the next load is a new
    // one to it.
    catalogue->hasLoaded = false;
    Step();
    AddVre("w", "W", 4);
    // Four renders would be enough for the button, so it is the lobby flag that keeps it away.
    catalogue->isLobby = true;
    catalogue->hasLoaded = true;
    Step();
    EXPECT_FALSE(Shown(browser->cgSGButton));
    // The collaboration client's hide flag wins, and the choice is made again once it clears.
    catalogue->isLobby = false;
    catalogue->hasLoaded = false;
    Step();
    catalogue->hasLoaded = true;
    ui::SG_GUIMaster::isHidden = true;
    Step();
    EXPECT_FALSE(Shown(browser->cgSGButton));
    // Nothing is loaded anew here: clearing the flag is enough to bring the button back.
    ui::SG_GUIMaster::isHidden = false;
    Step();
    EXPECT_TRUE(Shown(browser->cgSGButton));
}

TEST_F(BrowserTest, NamesAreCutAtTheirLimitsAndAMissingThumbnailShowsThePlaceholder) {
    const std::string multi = "\xC3\xA9";  // one unit, two bytes
    std::string group;
    // 47 characters of two bytes each. A limit counted in bytes would keep 23 of them and half of
    // the next.
    for (int i = 0; i < 47; ++i) group += multi;
    View(2, 0, group);
    (*catalogue->vres->front()->sgs->front()->fprs)[0]->name = std::string(41, 'n');
    (*catalogue->vres->front()->sgs->front()->fprs)[1]->name = std::string(42, 'n');
    // One file for two renders: v-2 loads, and its width of 32 tells its texture apart, while v-1
    // takes the failure path.
    ASSERT_TRUE(WriteImage("v-2.sgthumb", 32, 20, 10, 20, 30));
    // The capture has to be in place before SetupPanels, which logs the failed load.
    engine::ScopedLogCapture log;
    browser->SetupPanels();
    std::string cut;
    for (int i = 0; i < 47; ++i) cut += multi;
    EXPECT_EQ(browser->txtCanvasGroupName->text(), cut + "...");
    // Reaching the limit of 42 is what triggers the dots: 41 letters stay as they are, while 42
    // lose nothing and still get them.
    EXPECT_EQ(Tile(0).txtFprName->text(), std::string(41, 'n'));
    EXPECT_EQ(Tile(1).txtFprName->text(), std::string(42, 'n') + "...");
    EXPECT_TRUE(ui::IsPlaceholder(Tile(0).mat_Thumbnail->mainTexture()));
    EXPECT_TRUE(log->Contains("SG_Panel:Setup: Error loading thumbnail for fpr: v-1"));
    ASSERT_TRUE(Tile(1).mat_Thumbnail->mainTexture());
    EXPECT_EQ(Tile(1).mat_Thumbnail->mainTexture()->width(), 32);
}

TEST_F(BrowserTest, GazeMovingOntoTheOpenButtonKeepsTheTileEnlarged) {
    View(3, 0);
    browser->SetupPanels();
    Step();
    engine::PointerEventData pointer{};
    ui::SG_ButtonPanel& look = *Tile(0).btnPnl;
    look.OnPointerEnter(pointer);
    EXPECT_TRUE(look.isActive);
    // The gaze enters the button before it leaves the tile. While the button holds the pointer,
    // the exit from the tile must not shrink it.
    look.btnSGButtonOpen->OnPointerEnter(pointer);
    look.OnPointerExit(pointer);
    // Two frames give a delayed switch-off the time to show itself.
    Step();
    Step();
    EXPECT_TRUE(look.isActive);
    // The button is released first, so this time nothing holds the tile when the gaze leaves it.
    look.btnSGButtonOpen->OnPointerExit(pointer);
    look.OnPointerEnter(pointer);
    look.OnPointerExit(pointer);
    Step();
    Step();
    EXPECT_FALSE(look.isActive);
}

}  // namespace
}  // namespace uitest
