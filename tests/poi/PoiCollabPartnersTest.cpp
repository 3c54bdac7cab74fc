// The live session acting on the points of interest through their partner
// components, as the collaboration client's receipt drives them: markups
// stored by id in the catalogue's renders (replaced, removed, cleared) and
// placed only on the render shown; spot panels opened by kind from the
// presenter; and leaving the viewing state closing the open panels.
#include <gtest/gtest.h>

#include "engine/Text.h"
#include "poi/PoiCollabMarkups.h"
#include "poi/PoiCollabPanels.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_Gui_VideoAnnotation.h"
#include "ui/SG_GUIMaster.h"
#include "ui/VR_GuiMaster.h"
#include "PoiSceneFixture.h"

namespace poitest {
namespace {

using platform::RoomTable;

// Makes hall-1 the render on show, so a drawing sent to it is both stored and placed, while one
// for garden-1 is only stored.
class LivePoiTest : public PoiScene {
protected:
    LivePoiTest() { catalogue->curFPRSlug = "hall-1"; }
    collab::VRCollabNetworkManager& net() { return collab::VRCollabNetworkManager::instance(); }
    // Hands the event straight to the client's handler, as if it had arrived from the room. The
    // sender matters only where a test has set a presenter.
    void Receive(int code, const RoomTable& payload, int sender = 1) {
        net().OnEventHandler(static_cast<std::uint8_t>(code), &payload, sender);
    }
    // The svg is a raw string, so its backslashes and the %23 reach the client literally. %23 is
    // the URL escape of '#', which lets a test see whether the stored text was decoded.
    static RoomTable Drawing(const std::string& fpr, const std::string& id, double x) {
        return {{"fpr", fpr},
                {"args", RoomTable{{"id", id}, {"x", x}, {"y", 0.2}, {"aspect", 2.0}, {"width", 0.1}, {"height", 0.1},
                                   {"pitch", 5.0}, {"yaw", 30.0},
                                   {"svg", R"(<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\" fill=\"%23f00\"/></svg>)"}}}};
    }
    // The position is 1, 2, 3 so that a swapped axis or a changed sign shows up in the stored
    // note.
    static RoomTable Note(const std::string& fpr, const std::string& id, const std::string& body) {
        return {{"fpr", fpr},
                {"markup", RoomTable{{"id", id}, {"x", 1.0}, {"y", 2.0}, {"z", 3.0}, {"author", "Ann"},
                                     {"date", "2024-03-05"}, {"body", body}}}};
    }
    std::size_t LiveDrawings() {
        std::size_t n = 0;
        // Entries can be null or inactive, and neither is counted: the condition adds 0 or 1 for
        // each.
        for (const auto& m : Evaluator<poi::MarkupEvaluator>().markups) n += m && m->activeSelf();
        return n;
    }
    // A null array and an empty one both give an empty list, so a test that must tell them apart
    // has to look at the array itself.
    static std::vector<std::string> Ids(const content::RecordArray<content::FPRv2_Markup>& a) {
        std::vector<std::string> out;
        for (const auto& m : a ? *a : std::vector<content::FPRv2_Markup>{}) out.push_back(m.id.value_or(""));
        return out;
    }
};

// The client reaches these components through its own members, and the other tests in this fixture
// depend on those being filled by the scene setup.
TEST_F(LivePoiTest, TheClientFindsThePoiPartners) {
    EXPECT_NE(net().markupEvaluator.get(), nullptr);
    EXPECT_NE(net().panels.get(), nullptr);
    EXPECT_NE(net().audspotEvaluator.get(), nullptr);
    EXPECT_NE(net().spotlight.get(), nullptr);
}

TEST_F(LivePoiTest, TheSessionSeesAndClosesTheSceneGroupBrowser) {
    auto* panels = net().panels.get();
    ASSERT_NE(panels, nullptr);
    EXPECT_FALSE(panels->SceneGroupsOpen()) << "no browser in the scene";
    panels->SceneGroupsClosePressed();  // nothing to close
    // The browser is added after the panels have already answered that none is open, so that
    // earlier answer must not be remembered: the next query has to find the new object.
    auto& browser = engine.CreateObject("SG_GUIMaster").AddComponent<ui::SG_GUIMaster>();
    browser.SetupPanels();
    EXPECT_TRUE(panels->SceneGroupsOpen());
    panels->SceneGroupsClosePressed();
    EXPECT_FALSE(browser.IsOpen());
    EXPECT_FALSE(panels->SceneGroupsOpen());
}

TEST_F(LivePoiTest, DrawingsAreStoredByIdInTheirRenderWithoutTouchingTheArrayAReaderHolds) {
    Receive(50, Drawing("hall-1", "d1", 0.1));
    ASSERT_EQ(Ids(hall->fprMarkups), std::vector<std::string>{"d1"});
    // Keeps hold of the array as a reader in the middle of a loop would. Editing it in place would
    // turn the 0.1 checked below into 0.5.
    const auto held = hall->fprMarkups;
    Receive(50, Drawing("hall-1", "d1", 0.5));
    EXPECT_EQ(Ids(hall->fprMarkups), std::vector<std::string>{"d1"}) << "a repeated add replaces its entry";
    EXPECT_FLOAT_EQ((*hall->fprMarkups)[0].x, 0.5f);
    EXPECT_FLOAT_EQ((*held)[0].x, 0.1f) << "a new array, the old one left to its reader";
    EXPECT_EQ(LiveDrawings(), 1u) << "the shown render's marker, replaced";
    EXPECT_EQ((*hall->fprMarkups)[0].svg.value_or("").find('#') != std::string::npos, true);

    Receive(50, Drawing("garden-1", "d2", 0.1));
    EXPECT_EQ(Ids(garden->fprMarkups), std::vector<std::string>{"d2"}) << "a render not shown is stored too";
    EXPECT_EQ(LiveDrawings(), 1u) << "but not placed";
    // A slug that matches no render must be dropped without falling back to the render on show, so
    // both lists are checked again.
    Receive(50, Drawing("elsewhere", "d3", 0.1));
    EXPECT_EQ(Ids(hall->fprMarkups), std::vector<std::string>{"d1"});
    EXPECT_EQ(Ids(garden->fprMarkups), std::vector<std::string>{"d2"});

    // A removal carries only the id, and the marker on show has to go together with the stored
    // entry.
    Receive(51, {{"fpr", "hall-1"}, {"args", RoomTable{{"id", "d1"}}}});
    EXPECT_TRUE(Ids(hall->fprMarkups).empty());
    EXPECT_EQ(LiveDrawings(), 0u);
    Receive(51, {{"fpr", "hall-1"}, {"args", RoomTable{{"id", "d1"}}}});
    EXPECT_TRUE(Ids(hall->fprMarkups).empty()) << "removing a missing id changes nothing";
}

TEST_F(LivePoiTest, NotesAreStoredByIdRemovedAndClearedWithTheRender) {
    // Both notes carry the id n1, so the second must replace the first and leave a count of one.
    Receive(56, Note("hall-1", "n1", "first"));
    Receive(56, Note("hall-1", "n1", "second"));
    ASSERT_EQ(content::CountOf(hall->fprTextMarkups), 1u);
    const content::FPRv2_TextMarkup& n = (*hall->fprTextMarkups)[0];
    EXPECT_EQ(n.body.value_or(""), "second");
    // The sent position (1, 2, 3) is stored as (-3, 2, -1): the stored x is minus the sent z, the
    // stored z is minus the sent x, and y is kept.
    EXPECT_EQ((std::vector<float>{n.x, n.y, n.z}), (std::vector<float>{-3.0f, 2.0f, -1.0f})) << "stored coordinates";

    Receive(57, {{"fpr", "hall-1"}, {"markup", RoomTable{{"id", "n1"}}}});
    EXPECT_EQ(content::CountOf(hall->fprTextMarkups), 0u);

    // One entry of each kind is stored first, because the clear has to empty both lists. It leaves
    // them null, not merely empty as the removal of a single note is allowed to do.
    Receive(56, Note("hall-1", "n2", "kept"));
    Receive(50, Drawing("hall-1", "d1", 0.1));
    Receive(52, {{"fpr", "hall-1"}});
    EXPECT_EQ(hall->fprMarkups, nullptr);
    EXPECT_EQ(hall->fprTextMarkups, nullptr);
}

TEST_F(LivePoiTest, ThePresenterOpensAndClosesTheSpotPanelOfEachKind) {
    // An open event names a spot, not an asset. The spot's assetId must then match the slug of an
    // asset, so both halves are set up for each kind: t1 leads to a-text and v1 leads to a-video.
    vre->textAssets = content::MakeArray<content::TextAsset>();
    content::TextAsset text;
    text.slug = "a-text";
    text.title = "Title";
    text.body = "Body";
    vre->textAssets->push_back(text);
    hall->fprTextspots = content::MakeArray<content::FPRv2_TextHotspot>();
    content::FPRv2_TextHotspot textSpot;
    textSpot.id = "t1";
    textSpot.assetId = "a-text";
    hall->fprTextspots->push_back(textSpot);
    vre->videoAssets = content::MakeArray<content::VideoAsset>();
    content::VideoAsset video;
    video.slug = "a-video";
    video.name = "Clip";
    vre->videoAssets->push_back(video);
    hall->fprVideospots = content::MakeArray<content::FPRv2_VideoHotspot>();
    content::FPRv2_VideoHotspot videoSpot;
    videoSpot.id = "v1";
    videoSpot.assetId = "a-video";
    hall->fprVideospots->push_back(videoSpot);

    constexpr int kPresenter = 7;
    net().presenterId = kPresenter;
    auto& textPanel = Evaluator<poi::VR_Gui_TextAnnotation>();
    auto& videoPanel = Evaluator<poi::VR_Gui_VideoAnnotation>();
    struct Case {
        const char* kind;
        // The event codes that open and close this kind of panel.
        int open, close;
        const char* spot;
        std::function<bool()> isOpen;
    };
    const Case cases[] = {
        {"text", 48, 49, "t1", [&] { return textPanel.IsOpen(); }},
        {"videoasset", 53, 54, "v1", [&] { return videoPanel.IsOpen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const RoomTable open{{"hs_id", RoomTable{{"type", c.kind}, {"type_id", c.spot}}}};
        // The two refusals come first, while the panel is still closed. Once it had been opened, a
        // wrongly obeyed event would not show.
        Receive(c.open, open, kPresenter + 1);
        EXPECT_FALSE(c.isOpen()) << "only the presenter is obeyed";
        Receive(c.open, {{"hs_id", RoomTable{{"type", c.kind}, {"type_id", "missing"}}}}, kPresenter);
        EXPECT_FALSE(c.isOpen()) << "a spot the render lacks opens nothing";
        Receive(c.open, open, kPresenter);
        EXPECT_TRUE(c.isOpen());
        // Closing needs no payload: the code alone says which kind of panel is meant.
        Receive(c.close, {}, kPresenter);
        EXPECT_FALSE(c.isOpen());
    }
    // The loop left the text panel closed, so it is opened once more to see that the asset's title
    // reached the label.
    Receive(48, {{"hs_id", RoomTable{{"type", "text"}, {"type_id", "t1"}}}}, kPresenter);
    EXPECT_EQ(textPanel.txtTitle->text().find("Title") != std::string::npos, true);
}

TEST_F(LivePoiTest, LeavingTheViewingStateClosesTheOpenTextPanel) {
    auto& textPanel = Evaluator<poi::VR_Gui_TextAnnotation>();
    // Opened directly, without a session event, so the closing below cannot depend on a presenter
    // or on who opened the panel.
    textPanel.OpenPanel("Title", "Body", "", "", false);
    ASSERT_TRUE(textPanel.IsOpen());
    auto& gui = engine.CreateObject("Gui").AddComponent<ui::VR_GuiMaster>();
    // The gui master is given no reference to the panel here, so leaving the mode has to reach the
    // open panel by itself.
    gui.DisableFPRMode();
    EXPECT_FALSE(textPanel.IsOpen());
}

}  // namespace
}  // namespace poitest
