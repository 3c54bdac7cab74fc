// The annotation panels and the floorplan navigator over the assembled scene:
// the shared open/close recipe, the room messages, a close that wins over a
// late image, links from a video, and the floorplan's markers and jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/Button.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "platform/ImageEncoder.h"
#include "platform/Services.h"
#include "platform/VideoPlayer.h"
#include "poi/AnnotationSpots.h"
#include "render/CanvasDrawList.h"
#include "poi/VR_Gui_ImageAnnotation.h"
#include "poi/VR_Gui_OpenURL.h"
#include "poi/VR_Gui_PloorplanNav.h"
#include "poi/VR_Gui_TextAnnotation.h"
#include "poi/VR_Gui_TextMarkup.h"
#include "poi/VR_Gui_VideoAnnotation.h"
#include "poi/VR_HotspotEvaluator.h"
#include "support/TempDir.h"
#include "viewer/VideoHotspotPlayer.h"
#include "PoiSceneFixture.h"

namespace poitest {
namespace {

// Gives the panel tests a data folder of their own, a hall with one hotspot leading to the garden,
// and one stored note. FloorplanTest builds on it, so its additions are made after this
// constructor has already called Rise.
class PanelsTest : public PoiScene {
protected:
    // The member initialisers have run by now, so the scoped services are in place before the data
    // path is pointed at the temporary folder. The hall's hotspot and note are filled in before
    // Rise brings up the scene.
    PanelsTest() {
        platform::Services::Current().persistentDataPath = dir.str();
        WriteImage("plan.ia", 200, 100);
        hall->fprAdjData = content::MakeArray<content::FPRv2_AdjData>();
        content::FPRv2_AdjData toGarden;
        toGarden.id = "garden";
        toGarden.overrX = 300;
        hall->fprAdjData->push_back(toGarden);
        hall->fprTextMarkups = content::MakeArray<content::FPRv2_TextMarkup>();
        content::FPRv2_TextMarkup note;
        note.id = "n1";
        note.author = "Ann";
        note.date = "2024-03-05";
        // The body holds a backslash followed by the letter n, not a line break. Turning the pair
        // into a real break is left to the note panel, which a later test checks.
        note.body = "Mind\\nthe step";
        note.x = 10;
        hall->fprTextMarkups->push_back(note);
        Rise();
    }
    // The extension given by the caller is kept although the bytes are PNG. The assertion sits in
    // this void helper because gtest's fatal assertions cannot be used in a constructor; a failure
    // returns from the helper, and the calling constructor carries on.
    void WriteImage(const std::string& name, int w, int h) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 200);
        std::string error;
        ASSERT_TRUE(platform::ImageEncoder::WritePng(dir.file(name), w, h, rgba, error)) << error;
    }
    // The image load takes its file on the next frame and answers after its (zero) delay.
    void Load() {
        Step();
        Step();
    }
    // The marker of the hall's single navigation hotspot. The tests read its active state to tell
    // whether the markers are hidden behind a panel.
    engine::SceneObject* Marker() { return Evaluator<poi::VR_HotspotEvaluator>().markerObject(0); }

    // The order of these three matters. The scoped object is built last from the copied services
    // and destroyed first, so it does not outlive the copy or the folder.
    testsupport::TempDir dir;
    platform::Services services = platform::Services::Current();
    platform::ScopedServices scoped{services};
};

TEST_F(PanelsTest, EveryPanelOpensAndClosesByTheSameRecipeAndReportsItsClose) {
    Present();
    // Opening, closing and looking up the group are stored as functions so that nothing opens
    // until the loop reaches its case. A panel left open by an earlier case would spoil the checks
    // on the shared backdrop, menu and markers.
    struct Case {
        const char* what;
        std::function<void()> open, close;
        std::function<engine::CanvasGroup*()> group;
        int closeEvent;
    };
    auto& text = Evaluator<poi::VR_Gui_TextAnnotation>();
    auto& image = Evaluator<poi::VR_Gui_ImageAnnotation>();
    auto& video = Evaluator<poi::VR_Gui_VideoAnnotation>();
    auto& note = Evaluator<poi::VR_Gui_TextMarkup>();
    // The image case alone calls Load, because its panel appears once the file has been read; the
    // others open at once. The last number in each case is the event code the room must receive on
    // closing.
    const Case cases[] = {
        {"text", [&] { text.OpenPanel("Title", "Body", "", "", false); }, [&] { text.ClosePanel(); },
         [&] { return text.cgTextPanel.get(); }, 49},
        {"image", [&] { image.OpenPanel("plan", "Plan", "", "", false); Load(); }, [&] { image.ClosePanel(); },
         [&] { return image.cgImagePanel.get(); }, 47},
        {"video", [&] { video.OpenPanel("Clip", "promo.vab", "", "", false, false); }, [&] { video.ClosePanel(); },
         [&] { return video.cgVideoPanel.get(); }, 54},
        {"note", [&] { note.OpenPanel("n1", "Ann", "2024-03-05", "Body", false); }, [&] { note.ClosePanel(); },
         [&] { return note.cgTextMarkupPanel.get(); }, 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each panel, so that the last event read at the end cannot be left over from
        // the case before. Events sent on opening are not checked here.
        roomClient->events.clear();
        c.open();
        EXPECT_EQ(c.group()->alpha(), 1.0f);
        EXPECT_TRUE(c.group()->blocksRaycasts);
        EXPECT_EQ(backdropGroup->alpha(), 1.0f);
        // The backdrop's colour is tested apart from its group's alpha: it darkens to 0.85 while a
        // panel is open and must return to 0.4, even though the group is invisible by then.
        EXPECT_EQ(backdropSide->color, (engine::Color{0, 0, 0, 0.85f}));
        EXPECT_FALSE(menu->enabled()) << "the menu is locked";
        EXPECT_FALSE(cursorFade->enabled()) << "the cursor shows at full strength";
        EXPECT_FALSE(Marker()->activeSelf()) << "the markers hide";
        c.close();
        EXPECT_EQ(c.group()->alpha(), 0.0f);
        EXPECT_EQ(backdropGroup->alpha(), 0.0f);
        EXPECT_EQ(backdropSide->color, (engine::Color{0, 0, 0, 0.4f}));
        EXPECT_TRUE(menu->enabled());
        EXPECT_TRUE(cursorFade->enabled());
        EXPECT_TRUE(Marker()->activeSelf());
        ASSERT_FALSE(roomClient->events.empty());
        EXPECT_EQ(roomClient->events.back().code, c.closeEvent);
    }
    EXPECT_EQ(image.mrImageAnnot->transform().localScale(), (engine::Vector3{0.3f, 1, 0.15f})) << "200 x 100";
}

TEST_F(PanelsTest, EveryTextOfThePointsOfInterestIsRasterisedLargeEnoughToRead) {
    // A text is rasterised at a fixed number of pixels per unit of its own box:
    // the glyphs and the lines must come out at a readable size in pixels, or
    // the panel shows a smear where its title and body should be.
    const float perUnit = render::CanvasDrawList::kTextPixelsPerUnit;
    std::size_t texts = 0;
    // Passing true also finds texts on inactive objects, which matters here because no panel has
    // been opened.
    for (engine::Text* text : engine.FindObjectsOfType<engine::Text>(true)) {
        const auto* box = text->GetComponent<engine::RectTransform>();
        ASSERT_TRUE(box) << text->gameObject().name();
        ++texts;
        // Both limits are in pixels after scaling: a font size times the pixels per unit must
        // reach 12, and a box must be at least 100 wide. The count checked after the loop keeps
        // the test from passing when no text was found at all.
        EXPECT_GE(static_cast<float>(text->fontSize()) * perUnit, 12.0f) << text->gameObject().name();
        EXPECT_GE(box->rect().width * perUnit, 100.0f) << text->gameObject().name();
    }
    EXPECT_GT(texts, 0u);
}

TEST_F(PanelsTest, TheNotePanelFormatsItsTextsAndStopsTheNotesCatchingThePointer) {
    Present();
    auto& markups = Evaluator<poi::MarkupEvaluator>();
    auto& note = Evaluator<poi::VR_Gui_TextMarkup>();
    // The note is found by its id and goes from the evaluator to the panel, so this covers the
    // lookup, the formatting and the room message together.
    markups.LoadTextMarkup("n1");
    ASSERT_TRUE(note.IsOpen());
    EXPECT_EQ(note.txtTitle->text(), "<size=9><b>Ann</b> </size>March 05, 2024");
    EXPECT_EQ(note.txtBody->text(), "Mind\nthe step");
    // While the note is open, the group holding all the notes lets the pointer through. Closing
    // has to turn this back on, or the notes could no longer be selected.
    EXPECT_FALSE(markups.gameObject().GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    // This must stop the test on failure, because the next line reads the first event. The note's
    // values travel in a nested table under "markup".
    ASSERT_EQ(EventCodes(), std::vector<int>{59});
    const platform::RoomTable* wire = roomClient->events[0].content.at("markup").table();
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(std::get<std::string>(wire->at("author")), "Ann");
    // The stored x of 10 travels as a z of -10: the message uses axes other than those of the
    // stored record.
    EXPECT_EQ(std::get<float>(wire->at("z")), -10.0f);
    markups.CloseTextMarkup();
    EXPECT_FALSE(note.IsOpen());
    EXPECT_TRUE(markups.gameObject().GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    markups.LoadTextMarkup("missing");
    EXPECT_FALSE(note.IsOpen());
}

TEST_F(PanelsTest, AnImageThatLoadsAfterItsPanelClosedOpensNothing) {
    auto& image = Evaluator<poi::VR_Gui_ImageAnnotation>();
    // The panel is closed before the next frame has picked up the file. The two steps that follow
    // are the same wait that opens the image elsewhere, so a late answer would have its chance to
    // reopen the panel.
    image.OpenPanel("plan", "Plan", "", "", false);
    image.ClosePanel();
    Step();
    Step();
    EXPECT_FALSE(image.IsOpen());
    EXPECT_EQ(image.cgImagePanel->alpha(), 0.0f);
    image.OpenPanel("../plan", "Plan", "", "", false);
    Step();
    EXPECT_FALSE(image.IsOpen()) << "a name outside the data folder is a missing file";
    image.OpenPanel("missing", "Plan", "", "", false);
    Step();
    EXPECT_FALSE(image.IsOpen());
}

TEST_F(PanelsTest, ASpotOpensItsPanelAndThePresenterReportsIt) {
    Present();
    vre->videoAssets = content::MakeArray<content::VideoAsset>();
    content::VideoAsset asset;
    asset.slug = "promo";
    // One character more than the title shows, so the cut at 30 is seen. This title gets no dots,
    // unlike the floorplan label.
    asset.name = std::string(31, 'v');
    vre->videoAssets->push_back(asset);
    hall->fprVideospots = content::MakeArray<content::FPRv2_VideoHotspot>();
    content::FPRv2_VideoHotspot spot;
    spot.id = "v1";
    spot.assetId = "promo";
    spot.url = "https://example.com";
    hall->fprVideospots->push_back(spot);
    auto& video = Evaluator<poi::VR_Gui_VideoAnnotation>();
    // The first argument names the video asset by its slug and the second the spot by its id. Both
    // are needed: the title comes from the asset, and the spot's id goes into the room message as
    // type_id.
    EXPECT_TRUE(Evaluator<poi::VR_VideospotEvaluator>().LoadVideospot("promo", "v1"));
    EXPECT_TRUE(video.IsOpen());
    EXPECT_EQ(video.videoHotspotPlayer->txtTitle->text(), std::string(30, 'v'));
    ASSERT_EQ(EventCodes(), std::vector<int>{53});
    const auto& payload = roomClient->events[0].content;
    EXPECT_EQ(std::get<std::string>(payload.at("slug")), "promo");
    const platform::RoomTable* hsId = payload.at("hs_id").table();
    ASSERT_NE(hsId, nullptr);
    EXPECT_EQ(std::get<std::string>(hsId->at("type")), "videoasset");
    EXPECT_EQ(std::get<std::string>(hsId->at("type_id")), "v1");

    // Following the link hands over to the confirmation and back.
    auto& confirm = Evaluator<poi::VR_Gui_OpenURL>();
    // The video panel is hidden but not closed while the confirmation is up, and the flag records
    // that. Cancelling runs the callback that clears the flag and shows the panel again, so no
    // close event belongs here.
    video.OpenURL();
    EXPECT_TRUE(video.isExternalPanelOpen);
    EXPECT_EQ(video.cgVideoPanel->alpha(), 0.0f);
    EXPECT_EQ(confirm.cgPanel->alpha(), 1.0f);
    confirm.btnCancel->onClick.Invoke();
    EXPECT_FALSE(video.isExternalPanelOpen);
    EXPECT_EQ(video.cgVideoPanel->alpha(), 1.0f);
    video.ClosePanel();
    EXPECT_EQ(roomClient->events.back().code, 54);
    EXPECT_EQ(std::get<std::string>(roomClient->events.back().content.at("slug")), "") << "closes carry empty texts";

    // With this entry gone from the room table the panel still opens for the local user, but
    // nothing is sent. The events are cleared first so that an empty list proves it.
    roomClient->roomTable.erase("participant_annotation_enabled");
    roomClient->events.clear();
    EXPECT_TRUE(Evaluator<poi::VR_VideospotEvaluator>().LoadVideospot("promo", "v1"));
    EXPECT_TRUE(roomClient->events.empty()) << "the room keeps annotations to the presenter";
}

// Adds a plan with three markers at the same spot, which differ in size, label and target: the
// hall with one render, the garden raised to three, and an attic that no group matches. Together
// they cover the focus colour, the badge and the size limits.
class FloorplanTest : public PanelsTest {
protected:
    FloorplanTest() {
        WriteImage("plan.fp", 100, 100);
        vre->floorplans = content::MakeArray<content::Floorplan>();
        content::Floorplan plan;
        plan.slug = "plan";
        plan.name = "Ground floor";
        vre->floorplans->push_back(plan);
        vre->floorplans_hs = content::MakeArray<content::Floorplan_HS>();
        for (auto [group, size, label] : {std::tuple{"hall", 45.0f, std::string(40, 'h')},
                                          std::tuple{"garden", 10.0f, std::string("Garden")},
                                          std::tuple{"attic", 100.0f, std::string("Attic")}}) {
            content::Floorplan_HS hs;
            hs.dataTargetGroup = group;
            hs.posX = 0.25f;
            hs.posY = 0.25f;
            hs.size = size;
            hs.labelOut = label;
            hs.showLabel = true;
            vre->floorplans_hs->push_back(hs);
        }
        (*vre->sgs)[1]->fprs->push_back(Render("garden-2"));
        (*vre->sgs)[1]->fprs->push_back(Render("garden-3"));
    }
    poi::VR_Gui_PloorplanNav& nav() { return Evaluator<poi::VR_Gui_PloorplanNav>(); }
    // Markers keep the order of the records, so 0 is the hall, 1 the garden and 2 the attic. The
    // list must already be filled, as it is after the plan has been opened and loaded.
    poi::VR_FloorplanHotspotIndicator* Fp(std::size_t i) {
        return nav().fphsEvaluator->hotspots[i]->GetComponent<poi::VR_FloorplanHotspotIndicator>();
    }
};

TEST_F(FloorplanTest, OpeningPlacesTheMarkersOnThePlanWithFocusBadgeAndLabel) {
    Present();
    nav().OpenFloorplan(false);
    Load();
    ASSERT_TRUE(nav().IsOpen());
    EXPECT_EQ(nav().txtTitle->text(), "Ground floor");
    EXPECT_EQ(EventCodes(), std::vector<int>{44});
    auto* hallMarker = Fp(0);
    // The plane runs from -5 to 5, so posX 0.25 gives (0.25 - 0.5) * 10 = -2.5. posY counts from
    // the top, which turns the sign: (0.5 - 0.25) * 10 = 2.5.
    const engine::Vector3 local = hallMarker->transform().localPosition();
    EXPECT_NEAR(local.x, -2.5f, 1e-3f) << "a quarter in from the left of the 10-unit plane";
    EXPECT_NEAR(local.z, 2.5f, 1e-3f) << "a quarter down from the top";
    // The world scale is compared because the marker's local scale also has to make up for its
    // parents. Size 45 gives 0.055, while 10 and 100 are held at 0.03 and 0.07.
    EXPECT_NEAR(hallMarker->transform().lossyScale().x, 0.055f, 1e-4f);
    EXPECT_NEAR(Fp(1)->transform().lossyScale().x, 0.03f, 1e-4f);
    EXPECT_NEAR(Fp(2)->transform().lossyScale().x, 0.07f, 1e-4f);
    // The hall is the group being shown, so its marker has the focus colour and the garden's does
    // not.
    EXPECT_EQ(hallMarker->btn->colors.normalColor, poi::VR_FloorplanHotspotIndicator::kFocusColor);
    EXPECT_EQ(Fp(1)->btn->colors.normalColor, poi::VR_FloorplanHotspotIndicator::kOtherColor);
    // The 40-character label is cut to 32 and then gets its three dots, 35 characters in all.
    EXPECT_EQ(hallMarker->txtLabel->text(), std::string(32, 'h') + "...");
    EXPECT_FALSE(hallMarker->imgSG->gameObject().activeSelf()) << "one render: no badge";
    EXPECT_TRUE(Fp(1)->imgSG->gameObject().activeSelf());
    EXPECT_EQ(Fp(1)->txtSG->text(), "3");
    EXPECT_EQ(Fp(2)->txtSG->text(), "0") << "a group the experience lacks";
    EXPECT_TRUE(cursorFade->enabled()) << "the cursor fade goes off a second later";
    // Sixty steps last longer than the second after which the cursor fade is switched off. The
    // other panels switch it off as soon as they open.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_FALSE(cursorFade->enabled());
    nav().CloseFloorplan();
    EXPECT_TRUE(cursorFade->enabled());
    EXPECT_EQ(EventCodes(), (std::vector<int>{44, 45}));
    EXPECT_FALSE(nav().fphsEvaluator->hotspots[0]->activeSelf());
}

TEST_F(FloorplanTest, AQuickCloseKeepsTheCursorFadeOnAndStaticMarkersCannotBeSelected) {
    nav().OpenFloorplan(true);
    Load();
    ASSERT_TRUE(nav().IsOpen());
    EXPECT_EQ(Fp(1)->btn->gameObject().tag(), "Dormant");
    // The click is sent straight to the button, past any pointer handling, so the marker itself
    // must refuse it. Twenty steps are more than the twelve a real jump needs to close the panel.
    Fp(1)->btn->onClick.Invoke();
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_TRUE(nav().IsOpen()) << "a static marker does not jump";
    // Closing comes before the delayed switch-off is due. If that delay were not cancelled, it
    // would turn the cursor fade off with no panel open to bring it back. The sixty steps pass the
    // moment at which it would have fired.
    nav().CloseFloorplan();
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_TRUE(cursorFade->enabled());
}

TEST_F(FloorplanTest, AJumpToAnUnknownGroupFadesBackIn) {
    nav().OpenFloorplan(false);
    Load();
    // Opening the plan may have left fades of its own in the list, so it is emptied to record the
    // jump's alone.
    rig->fades.clear();
    // The group is looked for after the fade-out has begun, so a failed lookup has to fade back
    // in. The panel closes even so, and the group index stays at the hall.
    nav().LoadHotspotFPR("cellar");
    for (int i = 0; i < 12; ++i) Step();
    EXPECT_FALSE(nav().IsOpen());
    EXPECT_EQ(rig->fades, (std::vector<viewer::ScreenFadeMode>{viewer::ScreenFadeMode::FadeOut,
                                                              viewer::ScreenFadeMode::FadeIn}))
        << "an unknown group does not leave the screen black";
    EXPECT_EQ(vre->sgIdx, 0);
}

TEST_F(FloorplanTest, AJumpFadesOutClosesAndLoadsTheGroupWithoutASecondFade) {
    nav().OpenFloorplan(false);
    Load();
    rig->fades.clear();
    Fp(1)->btn->onClick.Invoke();
    EXPECT_EQ(rig->fades, std::vector<viewer::ScreenFadeMode>{viewer::ScreenFadeMode::FadeOut});
    // Five steps fall short of the 0.2 s fade and the seven more go past it, so the two checks
    // enclose the moment of closing. The group must not change in view of the user.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(nav().IsOpen()) << "closes after the 0.2 s fade";
    for (int i = 0; i < 7; ++i) Step();
    EXPECT_FALSE(nav().IsOpen());
    EXPECT_EQ(vre->sgIdx, 1);
    EXPECT_EQ(catalogue->curViewType, viewer::ViewType::FLOORPLAN_HOTSPOT);
    EXPECT_EQ(rig->fades.front(), viewer::ScreenFadeMode::FadeOut);
    // The jump has already darkened the screen, so the load it starts must skip its own fade-out.
    // Fade-ins are not counted, since the screen has to come back.
    EXPECT_EQ(std::count(rig->fades.begin(), rig->fades.end(), viewer::ScreenFadeMode::FadeOut), 1)
        << "no second fade-out";
}

TEST_F(FloorplanTest, AJumpWhileARenderLoadsLeavesTheGroupAlone) {
    nav().OpenFloorplan(false);
    Load();
    // Asks for a render load every frame after the catalogue's own update, as a
    // newer selection would, so one is pending when the jump's fade ends.
    struct BusyCatalogue : engine::Component {
        viewer::VREMaster* catalogue = nullptr;
        std::string TypeName() const override { return "BusyCatalogue"; }
        // Setting the flag once would not do, because the catalogue's update could clear it before
        // the fade ends. Repeating it keeps a load pending at the moment the jump checks.
        void Update() override { catalogue->isLoading = true; }
    };
    engine.CreateObject("Busy").AddComponent<BusyCatalogue>().catalogue = catalogue;
    nav().LoadHotspotFPR("garden");
    for (int i = 0; i < 12; ++i) Step();
    // The jump gives way to the pending load and leaves the hall selected, but the panel still
    // closes.
    EXPECT_EQ(vre->sgIdx, 0);
    EXPECT_FALSE(nav().IsOpen());
}

TEST_F(FloorplanTest, AJumpAfterTheLobbyHasShownStillTakesPlace) {
    // The lobby's panorama load leaves its unloading mark set for good; it must not block jumps.
    nav().OpenFloorplan(false);
    Load();
    // Of the two marks, isLoading holds a jump back, as the test above shows, and isUnloading must
    // not.
    catalogue->isUnloading = true;
    nav().LoadHotspotFPR("garden");
    for (int i = 0; i < 12; ++i) Step();
    EXPECT_EQ(vre->sgIdx, 1);
}

}  // namespace
}  // namespace poitest
