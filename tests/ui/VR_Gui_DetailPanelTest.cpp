/*
 * Exercises the detail panel that opens from a lobby tile: the date text, the placement relative
 * to the tile, the status display and opening it twice. The date test calls a static function and
 * needs no engine; the others lay out a carousel and hand one of its tiles to the panel. Opening
 * moves the scene state to the detail panel, and closing returns it to the lobby. Status follows
 * the experience frame by frame, so a test steps the engine after changing it.
 */
#include "ui/VR_Gui_DetailPanel.h"

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/RawImage.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "ui/TileTemplates.h"
#include "ui/TileTextures.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "LobbyUiFixture.h"

namespace uitest {
namespace {

TEST(DetailPanelDateTest, AddedDateIsFiveHoursBeforeUtc) {
    struct Case {
        const char* created;
        std::optional<std::string> shown;
    };
    // 03:00 UTC less five hours is 22:00 the day before, while 05:00 lands exactly on midnight and
    // keeps its date. 04:59:59 misses midnight by one second and falls back into the old year.
    // 12:00+02:00 is 10:00 UTC, hence 05:00 on the same day. Text that is no date gives no value
    // instead of an empty string.
    const Case cases[] = {
        {"2019-05-01T03:00:00Z", "April 30, 2019"},
        {"2019-05-01T05:00:00Z", "May 1, 2019"},
        {"2020-01-01T04:59:59+00:00", "December 31, 2019"},
        {"2021-03-09T12:00:00+02:00", "March 9, 2021"},
        {"not a date", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::VR_Gui_DetailPanel::AddedText(c.created), c.shown) << c.created;
}

class DetailPanelTest : public UiFixture {
protected:
    DetailPanelTest() {
        ui::RegisterTileTemplates(engine);
        // The result of Find is used unchecked, so the UI object must already exist when this
        // fixture is constructed.
        panel = &engine.Find("UI")->AddComponent<ui::VR_Gui_DetailPanel>();
        carousel = &engine.CreateObject("Carousel").AddComponent<ui::VR_Gui_VRESlideshow>();
        Step();
    }
    void Step() {
        clock.Advance(0.02);
        engine.Step();
    }
    ui::VRE_Button& Tile(int slot) {
        return *carousel->tiles()[static_cast<std::size_t>(slot)]->FindChild("Button_Activate")->GetComponent<ui::VRE_Button>();
    }
    engine::CanvasGroup& Group(engine::Component* c) { return *c->GetComponent<engine::CanvasGroup>(); }
    ui::VR_Gui_DetailPanel* panel = nullptr;
    ui::VR_Gui_VRESlideshow* carousel = nullptr;
};

TEST_F(DetailPanelTest, OpensInFrontOfTheTileFilledWithTheExperience) {
    auto vre = AddVre("harbour", "<b>Harbour</b>");
    vre->company_name = "Zirko Demo";
    // 03:00 UTC becomes 22:00 on the previous day, which is why the panel shows April 30.
    vre->created = "2019-05-01T03:00:00Z";
    ASSERT_TRUE(WriteImage("harbour-1.thumb", 8, 400, 9, 9, 9));
    carousel->SetButtonsQuantity(1);
    carousel->UpdateButtonsPositions();
    panel->StartVREDetailPanel(Tile(0));
    EXPECT_EQ(sceneMaster->sceneState, device::VRSceneState::VR_PANEL_DETAIL);
    ASSERT_TRUE(panel->isOpen());
    EXPECT_EQ(panel->Txt_VREName->text(), "<b>Harbour</b>");
    // With rich text off, the tags in the name appear as plain characters; a name from the
    // catalogue cannot style the panel's text.
    EXPECT_FALSE(panel->Txt_VREName->supportRichText());
    EXPECT_EQ(panel->Txt_Added->text(), "April 30, 2019");
    EXPECT_EQ(panel->Txt_From->text(), "Zirko Demo");
    EXPECT_EQ(panel->Txt_Author->text(), "Zirko Demo");
    // 8 by 400 is shown here; only 8 by 8 counts as failed.
    ASSERT_TRUE(panel->Img_Thumb->texture);
    EXPECT_EQ(panel->Img_Thumb->texture->height(), 400);
    // The tile stands 5 m away: the panel 4 m along the same line, 0.5 m lower, upright, facing away.
    const engine::Vector3 tile = Tile(0).transform().position();
    const engine::Vector3 at = panel->TheDetailPanelGO()->transform().position();
    const engine::Vector3 flatTile{tile.x, 0.0f, tile.z};
    // 4 m of 5 m is the factor 0.8. Heights are zeroed on both sides because the panel's drop of
    // 0.5 m is checked separately below.
    EXPECT_NEAR(glm::length(engine::Vector3(at.x, 0.0f, at.z)), glm::length(flatTile) * 0.8f, 0.05f);
    EXPECT_NEAR(at.y, tile.y - 0.5f, 0.05f);
    EXPECT_NEAR(panel->TheDetailPanelGO()->transform().forward().y, 0.0f, 1e-5f);
    panel->CloseDetailPanel(true);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(sceneMaster->sceneState, device::VRSceneState::VR_LOBBY);
}

TEST_F(DetailPanelTest, StatusOffersViewLoadingOrRetry) {
    auto vre = AddVre("a", "A");
    carousel->SetButtonsQuantity(1);
    carousel->UpdateButtonsPositions();
    panel->StartVREDetailPanel(Tile(0));
    struct Case {
        bool loaded, downloading, published;
        float fail, loading, view, retry;
        const char* failText;
    };
    // Each row shows one of three things: View, the loading line, or the failure line together
    // with Retry. An unpublished experience still offers Retry and differs from a failed load only
    // in its text.
    const Case cases[] = {
        {true, false, true, 0, 0, 1, 0, ""},
        {false, true, true, 0, 1, 0, 0, ""},
        {false, false, true, 1, 0, 0, 1, "Failed to load experience."},
        {false, false, false, 1, 0, 0, 1, "Not currently available."},
    };
    for (const Case& c : cases) {
        vre->isLoaded = c.loaded;
        vre->status = c.published ? "published" : "draft";
        catalogue->isDownloading = c.downloading;
        // The panel stays open from row to row, and one step is enough for it to pick up the
        // changed experience and catalogue.
        Step();
        EXPECT_FLOAT_EQ(Group(panel->Txt_StatusFail.get()).alpha(), c.fail);
        EXPECT_FLOAT_EQ(Group(panel->Txt_StatusLoading.get()).alpha(), c.loading);
        EXPECT_FLOAT_EQ(Group(panel->Btn_View.get()).alpha(), c.view);
        // Alpha alone is not enough: a button faded to 0 that still blocked raycasts would go on
        // catching the pointer.
        EXPECT_EQ(Group(panel->Btn_View.get()).blocksRaycasts, c.view == 1);
        EXPECT_FLOAT_EQ(Group(panel->Btn_Retry.get()).alpha(), c.retry);
        EXPECT_EQ(Group(panel->Btn_Retry.get()).blocksRaycasts, c.retry == 1);
        // The failure text is compared only where it is visible; what it holds while hidden is
        // left open.
        if (c.fail == 1) {
            EXPECT_EQ(panel->Txt_StatusFail->text(), c.failText);
        }
    }
}

TEST_F(DetailPanelTest, ReopeningReplacesTheButtonsListenersAndDropsTheEarlierLogo) {
    auto a = AddVre("a", "A");
    auto b = AddVre("b", "B");
    a->logoSlug = b->logoSlug = "logo.png";
    // The two logos differ in width, 100 against 300, so the width read at the end tells whose
    // logo the panel kept.
    ASSERT_TRUE(WriteImage("a.logo", 100, 100, 255, 0, 0));
    ASSERT_TRUE(WriteImage("b.logo", 300, 100, 0, 255, 0));
    carousel->SetButtonsQuantity(2);
    carousel->UpdateButtonsPositions();
    panel->StartVREDetailPanel(Tile(0));
    // Opened again without closing and without a step, so the first logo has had no frame in which
    // to arrive. A listener left over from the first opening would make one click act for both
    // experiences, hence the counts of one.
    panel->StartVREDetailPanel(Tile(1));
    EXPECT_EQ(panel->Btn_View->onClick.GetRuntimeEventCount(), 1u);
    EXPECT_EQ(panel->Btn_Retry->onClick.GetRuntimeEventCount(), 1u);
    EXPECT_EQ(panel->Btn_Close->onClick.GetRuntimeEventCount(), 1u);
    // Several steps give a late logo of the first experience the chance to overwrite the second,
    // which must not happen.
    for (int i = 0; i < 4; ++i) Step();
    ASSERT_TRUE(panel->Img_Logo->texture);
    EXPECT_EQ(panel->Img_Logo->texture->width(), 300);
}

}  // namespace
}  // namespace uitest
