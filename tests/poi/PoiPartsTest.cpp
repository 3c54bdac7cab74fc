// Markups from SVG, the link confirmation, the audio player with fake clips
// and the spotlight's timeline, over the assembled scene.
#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "platform/AudioSource.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/Services.h"
#include "poi/VR_AudspotEvaluator.h"
#include "poi/VR_AudspotIndicator.h"
#include "poi/VR_Gui_OpenURL.h"
#include "poi/VR_Gui_Spotlight.h"
#include "PoiSceneFixture.h"

namespace poitest {
namespace {

// A red rectangle with an image element on top that points to a local file. The drawing must be
// made from the text alone, so the corner covered by that image still has to come out red.
const char* kSquare =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='#ff0000'/>"
    "<image href='file:///etc/passwd' width='10' height='10'/></svg>";

// Position and size are fractions of the drawing's canvas, not pixels, and rotY 90 puts the whole
// drawing to the viewer's right. The tests change single fields of the result to make a record
// that cannot be placed.
content::FPRv2_Markup Drawing(const std::string& id, const std::string& svg) {
    content::FPRv2_Markup m;
    m.id = id;
    m.aspect = 2;
    m.x = 0.25f;
    m.y = 0.5f;
    m.width = 0.5f;
    m.height = 0.25f;
    m.rotY = 90;
    m.svg = svg;
    return m;
}

TEST_F(PoiScene, MarkupsPlaceTheirDrawingsSortedAndSkipABadSvgAlone) {
    hall->fprMarkups = content::MakeArray<content::FPRv2_Markup>();
    hall->fprMarkups->push_back(Drawing("bad", "<svg not closed"));
    hall->fprMarkups->push_back(Drawing("good", kSquare));
    auto nan = Drawing("nan", kSquare);
    nan.aspect = 0;
    hall->fprMarkups->push_back(nan);
    poi::MarkupEvaluator::isHidden = false;
    auto& markups = Evaluator<poi::MarkupEvaluator>();
    Rise();
    markups.CustomUpdate();
    // The list may hold more markers than there are records, hence the lower limit. A skipped
    // record still keeps its place, so the good drawing is at index 1 and not moved up to 0.
    ASSERT_GE(markups.markups.size(), 3u);
    EXPECT_FALSE(markups.markups[0]->activeSelf()) << "the bad SVG skips only its own markup";
    EXPECT_FALSE(markups.markups[2]->activeSelf()) << "a zero aspect cannot be placed";
    engine::SceneObject& good = *markups.markups[1];
    ASSERT_TRUE(good.activeSelf());
    auto* drawing = good.GetComponent<poi::VR_Markup>();
    // The order is -200 plus the marker's index, so later drawings lie over earlier ones.
    EXPECT_EQ(drawing->canvas->sortingOrder, -199);
    EXPECT_EQ(drawing->rtCanvas->sizeDelta, engine::Vector2(720, 360));
    // The canvas is 720 x 360, the 2:1 of the aspect. A quarter of 720 is 180 from the left, and
    // half of 360 is 180 down, negative because y points up. The size follows in the same way: 0.5
    // * 720 = 360 and 0.25 * 360 = 90.
    EXPECT_EQ(drawing->rtMarkup->anchoredPosition(), engine::Vector2(180, -180));
    EXPECT_EQ(drawing->rtMarkup->sizeDelta, engine::Vector2(360, 90));
    ASSERT_TRUE(drawing->imgMarkup->sprite && drawing->imgMarkup->sprite->texture);
    const auto& tex = *drawing->imgMarkup->sprite->texture;
    EXPECT_EQ(tex.width(), 40);
    EXPECT_EQ(tex.pixels()[0], 255) << "red, drawn from memory";
    EXPECT_NEAR(good.transform().position().x, 20.0f, 1e-3f);
    EXPECT_TRUE(markups.IsMarkupActive());
    // While drawings are active, the right eye's camera draws these two layers and nothing else.
    EXPECT_EQ(rightCamera->cullingMask, engine::Layers::GetMask({"UI", "LSky"}));

    // Removing hides the marker object but does not destroy it, so the reference taken above can
    // still be read. The active mark stays set even with no drawing left in view; the teardown
    // below is what clears it.
    markups.RemoveMarkup("good");
    EXPECT_FALSE(good.activeSelf());
    EXPECT_TRUE(markups.IsMarkupActive()) << "a removal keeps the mark and the culling";
    markups.TearDownMarkup(true);
    EXPECT_FALSE(markups.IsMarkupActive());
    markups.EvaluateMarkup(Drawing("live", kSquare));
    EXPECT_TRUE(markups.markups[0]->activeSelf()) << "a live drawing takes the first free marker";
    EXPECT_EQ(markups.markups[0]->GetComponent<poi::VR_Markup>()->canvas->sortingOrder, -200);
}

TEST_F(PoiScene, TheLinkOpensTheBrowserOnlyAfterOpenAndOnlyForWebAddresses) {
    platform::FakeDeviceBridge bridge;
    platform::Services services = platform::Services::Current();
    // The services hold a bare pointer to the fake bridge, so the bridge is declared first and
    // outlives the scope that uses it.
    services.device = &bridge;
    platform::ScopedServices scoped(services);
    auto& confirm = Evaluator<poi::VR_Gui_OpenURL>();
    int returns = 0;
    struct Case {
        std::string url;
        bool open;
        bool opens;
    };
    // The same good address is first cancelled and then opened, which shows that the button
    // decides. The others are confirmed but still refused: two have a scheme other than http or
    // https, and the last has no host.
    const Case cases[] = {{"https://example.com/a", false, false},
                          {"https://example.com/a", true, true},
                          {"javascript:alert(1)", true, false},
                          {"file:///etc/passwd", true, false},
                          {"http://", true, false}};
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        confirm.Setup(c.url, [&returns] { ++returns; });
        confirm.SoftOpenPanel();
        EXPECT_EQ(confirm.cgPanel->alpha(), 1.0f);
        (c.open ? confirm.btnOpenURL : confirm.btnCancel)->onClick.Invoke();
        EXPECT_EQ(confirm.cgPanel->alpha(), 0.0f) << "the panel hides either way";
        // The bridge keeps its list from case to case, so the expected count runs on: 0 after the
        // first, then 1 to the end.
        if (c.opens) ++expected;
        EXPECT_EQ(bridge.openedUrls.size(), expected);
    }
    EXPECT_EQ(returns, 5) << "the panel that asked always comes back";
}

TEST_F(PoiScene, AudioSpotsPlayOnTheNextSourceStopOnReselectAndFadeOnce) {
    hall->fprAudspots = content::MakeArray<content::FPRv2_AudioHotspot>();
    for (const char* id : {"a", "b"}) {
        content::FPRv2_AudioHotspot s;
        s.id = id;
        s.assetId = std::string("clip-") + id;
        hall->fprAudspots->push_back(s);
    }
    auto& audio = Evaluator<poi::VR_AudspotEvaluator>();
    std::vector<std::string> loaded;
    // Stands in for reading a file: it notes the name behind the last slash and returns silence. A
    // path without a slash is noted whole, because npos + 1 wraps round to 0. The list also shows
    // later which names never reached the loader.
    audio.loadClip = [&loaded](const std::string& path) {
        loaded.push_back(path.substr(path.rfind('/') + 1));
        return platform::AudioClip::FromPcm("clip", 1, std::vector<float>(48000 * 3, 0.0f));
    };
    Rise();
    // The toggle only asks for playback, and the step after it lets the clip load and start. Two
    // sources take turns, beginning with 1, so the second spot lands on source 0.
    audio.ToggleAudspot((*hall->fprAudspots)[0], false);
    Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"clip-a.ahs"});
    EXPECT_TRUE(audio.asPool[1]->isPlaying()) << "the first selection uses source 1";
    EXPECT_EQ(audio.curASId, "a");
    audio.ToggleAudspot((*hall->fprAudspots)[1], false);
    Step();
    EXPECT_TRUE(audio.asPool[0]->isPlaying()) << "the next one source 0";
    EXPECT_EQ(audio.curASId, "b");
    auto* markerA = audio.markerObject(0)->GetComponent<poi::VR_AudspotIndicator>();
    auto* markerB = audio.markerObject(1)->GetComponent<poi::VR_AudspotIndicator>();
    EXPECT_FALSE(markerA->IsPlayingLook());
    EXPECT_TRUE(markerB->IsPlayingLook());
    // Read before the stop begins, as the fade will lower it.
    const float volume = audio.asPool[0]->volume();
    audio.ToggleAudspot((*hall->fprAudspots)[1], false);  // reselect: stop
    // Each further stop arrives while the fade is running. It must neither start the fade again
    // nor take the half-faded volume as the one to restore, or the source would stay quieter from
    // then on.
    for (int i = 0; i < 3; ++i) {
        audio.StopAllSources();  // repeated stops while fading
        Step(0.1);
    }
    for (int i = 0; i < 5; ++i) Step(0.1);
    EXPECT_FALSE(audio.isAnyPlaying());
    EXPECT_EQ(audio.asPool[0]->volume(), volume) << "the volume from before the fade comes back";
    EXPECT_FALSE(audio.IsAudspotPlaying());
    EXPECT_FALSE(markerB->IsPlayingLook());
    EXPECT_EQ(audio.GetAudspotPlaybackProgress().empty(), false);

    audio.CollabPlayback("missing", poi::VR_AudspotEvaluator::PlaybackMode::PLAY);
    Step();
    EXPECT_FALSE(audio.isAnyPlaying()) << "an unknown spot from the room plays nothing";
    // A copy, so the hall's own record keeps its good name. The loader's list must stay at the two
    // clips already played.
    auto bad = (*hall->fprAudspots)[0];
    bad.assetId = "../../secret";
    audio.ToggleAudspot(bad, true);
    Step();
    EXPECT_EQ(loaded.size(), 2u) << "a name that leaves the data folder is never read";
}

TEST_F(PoiScene, ATextPanelStopsAPlayingSpotAndTheVideoPanelLeavesItAlone) {
    hall->fprAudspots = content::MakeArray<content::FPRv2_AudioHotspot>();
    content::FPRv2_AudioHotspot s;
    s.id = "a";
    s.assetId = "clip-a";
    hall->fprAudspots->push_back(s);
    auto& audio = Evaluator<poi::VR_AudspotEvaluator>();
    audio.loadClip = [](const std::string&) {
        // Ten times as long as the clip in the test above, so that it does not run out during the
        // waits and pass for a stop.
        return platform::AudioClip::FromPcm("clip", 1, std::vector<float>(48000 * 30, 0.0f));
    };
    Rise();
    audio.ToggleAudspot(s, false);
    Step();
    ASSERT_TRUE(audio.isAnyPlaying());
    // The first argument hides or shows the markers, and the second says whether playing audio is
    // left alone. The two calls that hide them differ in the second alone, and that decides
    // whether the clip survives the wait.
    manager->SoftToggleHotspots(false, true);  // the video panel
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_TRUE(audio.isAnyPlaying());
    manager->SoftToggleHotspots(true, false);
    manager->SoftToggleHotspots(false, false);  // the text panel
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_FALSE(audio.isAnyPlaying());
}

TEST_F(PoiScene, TheSpotlightTurnsFadesAndEndsAndARestartEndsAtTheSecondYaw) {
    auto& spotlight = Evaluator<poi::VR_Gui_Spotlight>();
    spotlight.StartSpotlight({-20, 90, 0});
    // Half a second leaves the first run still fading in, so the second start interrupts it. The
    // third has a NaN angle and must not disturb the run already under way.
    for (int i = 0; i < 25; ++i) Step(0.02);  // 0.5 s in
    spotlight.StartSpotlight({0, -45, 0});
    spotlight.StartSpotlight({NAN, 0, 0});  // ignored
    double t = 0;
    bool sawFull = false;
    while (t < 8.0) {
        Step(0.05);
        t += 0.05;
        // The window from 1.6 to 2.4 s lies after the fade-in and before the fade-out of the
        // restarted run. One frame above 0.79 is enough, just under the full 0.8. Had the restart
        // kept the first run's clock, the overlay would be fading by then.
        if (t > 1.6 && t < 2.4) sawFull = sawFull || spotlight.SpotlightFocus->GetColor("_Color")->a > 0.79f;
    }
    EXPECT_TRUE(sawFull) << "a second of full overlay after the fade-in";
    // The rig ends at the second yaw and not at 90 or at a mixture of the two. By now the loop has
    // run for 8 s, long enough for the whole timeline, so the overlay must be gone as well.
    EXPECT_NEAR(engine::YawOf(rig->transform().rotation() * engine::Vec3::Forward), -45.0f, 1e-3f);
    EXPECT_FALSE(spotlight.isTransitioning);
    EXPECT_FALSE(spotlight.faceRoot->activeSelf());
    EXPECT_EQ(spotlight.SpotlightFocus->GetColor("_RingColor")->a, 0.0f);
    EXPECT_GE(rig->recenters, 2);
}

}  // namespace
}  // namespace poitest
