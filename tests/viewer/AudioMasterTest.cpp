/*
 * Checks how AudioMaster arbitrates between the ambient audio, the audio spot, the panoramic video
 * and the video panel, and how it plays the short interface sounds. The spot and the panel are
 * fakes whose flags the tests set, while the ambient source and the video are real components.
 * BuildAll makes the partners first and the master last, then each step changes one thing, runs a
 * frame and compares the log lines and the playing states. The other tests cover missing partners,
 * the spacing of hover sounds and which master is the instance.
 */
#include "viewer/AudioMaster.h"

#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "device/Neighbours.h"
#include "engine/Debug.h"
#include "viewer/AmbientAudioMaster.h"

namespace {

using mediaviewertest::MediaLibrary;
using mediaviewertest::MediaViewerTest;
using mediaviewertest::VideoLayout;
using mediaviewertest::VideoRig;
using viewer::AudioMaster;

// The audio-spot evaluator as the sound arbiter sees it.
class FakeAudspot : public engine::Component, public viewer::AudspotSound {
public:
    // Written both by the tests, to start or end a spot, and by the master through Pause and
    // UnPause. UnPause sets it without asking whether there was a pause, so resuming a spot that
    // was not playing would show up as a spot that sounds.
    bool playing = false;
    bool IsAudspotPlaying() const override { return playing; }
    void Pause() override { playing = false; }
    void UnPause() override { playing = true; }
};

class FakeVideoPanel : public engine::Component, public viewer::VideoSpotPanelState {
public:
    // Only a flag to be polled: nothing is notified when a test changes it, so the master can
    // react no sooner than the next frame.
    bool open = false;
    bool IsOpen() const override { return open; }
};

// Builds a one-channel clip at the mixer's own sample rate; the sample count is cut to a whole
// number.
platform::AudioClipPtr Tone(double seconds) {
    return platform::AudioClip::FromPcm(
        "tone", 1, std::vector<float>(static_cast<std::size_t>(seconds * platform::AudioMixer::kSampleRate), 0.25f));
}

class AudioMasterTest : public MediaViewerTest {
protected:
    engine::Handle<FakeAudspot> spot;
    engine::Handle<FakeVideoPanel> panel;
    engine::Handle<viewer::AmbientAudioMaster> ambient;
    engine::Handle<platform::AudioSource> ambientSource;
    VideoRig video;
    engine::Handle<AudioMaster> master;

    // The master with its four partners: the ambient audio playing, the
    // panoramic video playing, no audio spot, the panel closed.
    void BuildAll() {
        spot = &engine.CreateObject("Audspots").AddComponent<FakeAudspot>();
        panel = &engine.CreateObject("VideoPanel").AddComponent<FakeVideoPanel>();
        engine::SceneObject& amb = engine.CreateObject("Ambient");
        ambientSource = &amb.AddComponent<platform::AudioSource>();
        ambient = &amb.AddComponent<viewer::AmbientAudioMaster>();
        ambientSource->SetClip(Tone(30));
        ambientSource->SetLoop(true);
        ambientSource->Play();
        // The source was started directly, so the flag that goes with it is set by hand.
        ambient->isAudioPlaying = true;
        video = MakeVideoRig(viewer::Video3dManager::ProjectionMode::MAT);
        // The clip lasts 3 s and is looped, so that in the steps below the video goes silent only
        // because something paused it.
        video->PrepVideo(ClipOf(MediaLibrary::Video(VideoLayout::Mono, 3.0)), viewer::Video3dManager::VideoFormat::vt_mono360,
                         content::FPRV2::PLAYBACK_MODE::LOOP);
        video->PlayVideo();
        Play(0.5);
        ASSERT_TRUE(video->IsPlaying());
        // Comes last because MakeMaster links only the three sounds; the partners have to exist by
        // the time the master becomes active.
        master = &MakeMaster();
    }
    AudioMaster& MakeMaster() {
        engine::SceneObject& object = engine.CreateObject("AudioMaster");
        // The object stays inactive until its sounds are linked, so the component first becomes
        // active with all three in place.
        object.SetActive(false);
        auto& m = object.AddComponent<AudioMaster>();
        // Each sound gets an object and a source of its own, with a 0.2 s clip that is not
        // started, so isPlaying turns true only on a request.
        auto sound = [&](const char* name) {
            auto& s = engine.CreateObject(name).AddComponent<platform::AudioSource>();
            s.SetClip(Tone(0.2));
            return engine::Handle<platform::AudioSource>(&s);
        };
        m.soundOnSwipe = sound("Swipe");
        m.soundOnHover = sound("Hover");
        m.soundOnInteract = sound("Interact");
        object.SetActive(true);
        return m;
    }
};

TEST_F(AudioMasterTest, ThePauseRulesBetweenTheFourSounds) {
    // Each act is one change from outside the master. None runs a frame without a change, which
    // shows that a rule does not fire again while its condition lasts.
    enum class Act { None, OpenPanel, ClosePanel, SpotStarts, SpotEnds, UserTogglesVideo, NewVideoPlays };
    struct Step {
        Act act;
        // Compared as a whole, so the order of the lines counts as well as their number.
        std::vector<std::string> logged;  // the lines of the pause rules in the frame after the act
        bool ambient, audspot, videoPlays;  // sounding afterwards
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Lines ending in A come from the panel's rules, those ending in B from the spot's hold on the
    // ambient audio. When the panel closes over a spot that was playing, only the spot and the
    // video resume; the ambient audio waits for SpotEnds and its B line. When a spot started
    // behind the panel, closing brings back the ambient audio too, so both sound for one frame
    // until the B rule pauses it in the next.
    const std::vector<Case> cases{
        {"an audio spot silences the ambient audio while it plays",
         {{Act::SpotStarts, {"Pause AmbAud B"}, false, true, true},
          {Act::None, {}, false, true, true},
          {Act::SpotEnds, {"UnPause AmbAud B"}, true, false, true}}},
        {"the panel silences all three and brings them back",
         {{Act::OpenPanel, {"Pause AmbAud A", "Pause video3dMan A"}, false, false, false},
          {Act::None, {}, false, false, false},
          {Act::ClosePanel, {"UnPause ambAud A", "UnPause video3dMan A"}, true, false, true},
          {Act::None, {}, true, false, true}}},
        {"closing brings back the audio spot, the ambient audio after it",
         {{Act::SpotStarts, {"Pause AmbAud B"}, false, true, true},
          {Act::OpenPanel, {"Pause AmbAud A", "Pause audspotEval A", "Pause video3dMan A"}, false, false, false},
          {Act::ClosePanel, {"UnPause audspotEval A", "UnPause video3dMan A"}, false, true, true},
          {Act::None, {}, false, true, true},
          {Act::SpotEnds, {"UnPause AmbAud B"}, true, false, true}}},
        {"a video the user paused stays paused",
         {{Act::UserTogglesVideo, {}, true, false, false},
          {Act::OpenPanel, {"Pause AmbAud A"}, false, false, false},
          {Act::ClosePanel, {"UnPause ambAud A"}, true, false, false}}},
        {"a spot that starts behind the open panel is left to it",
         {{Act::OpenPanel, {"Pause AmbAud A", "Pause video3dMan A"}, false, false, false},
          {Act::SpotStarts, {}, false, true, false},
          {Act::ClosePanel, {"UnPause ambAud A", "UnPause video3dMan A"}, true, true, true},
          {Act::None, {"Pause AmbAud B"}, false, true, true},
          {Act::SpotEnds, {"UnPause AmbAud B"}, true, false, true}}},
        {"resuming the video never pauses a newer one",
         {{Act::OpenPanel, {"Pause AmbAud A", "Pause video3dMan A"}, false, false, false},
          {Act::NewVideoPlays, {}, false, false, true},
          {Act::ClosePanel, {"UnPause ambAud A", "UnPause video3dMan A"}, true, false, true},
          {Act::None, {}, true, false, true}}},
    };
    // The filter for the captured log: other messages are dropped before the comparison. A rule
    // line with a new or changed text has to be entered here as well, or the test will not see it.
    const std::vector<std::string> ruleLines{
        "Pause AmbAud A",   "Pause audspotEval A",   "Pause video3dMan A", "UnPause audspotEval A",
        "UnPause ambAud A", "UnPause video3dMan A", "Pause AmbAud B",     "UnPause AmbAud B"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh set of objects, so pauses remembered by the master of one
        // case cannot reach the next.
        BuildAll();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            switch (s.act) {
                case Act::None: break;
                case Act::OpenPanel: panel->open = true; break;
                case Act::ClosePanel: panel->open = false; break;
                case Act::SpotStarts: spot->playing = true; break;
                case Act::SpotEnds: spot->playing = false; break;
                // The video is already paused when the panel opens, so the master logs no pause
                // for it and, on closing, no resume either.
                case Act::UserTogglesVideo: video->TogglePlayback(); break;
                case Act::NewVideoPlays:
                    // Another video render comes in while the panel is open (a presenter moved on).
                    video->PrepVideo(ClipOf(MediaLibrary::Video(VideoLayout::Mono, 3.0)),
                                     viewer::Video3dManager::VideoFormat::vt_mono360, content::FPRV2::PLAYBACK_MODE::LOOP);
                    video->PlayVideo();
                    Play(0.5);
                    break;
            }
            // Opened after the act, so that only what is logged during the one frame below is
            // compared.
            engine::ScopedLogCapture log;
            Frame(0.1);
            std::vector<std::string> logged;
            for (const auto& e : log.sink().Entries()) {
                if (std::find(ruleLines.begin(), ruleLines.end(), e.text) != ruleLines.end()) logged.push_back(e.text);
            }
            EXPECT_EQ(logged, s.logged);
            EXPECT_EQ(ambientSource->isPlaying(), s.ambient) << "ambient audio";
            EXPECT_EQ(spot->playing, s.audspot) << "audio spot";
            EXPECT_EQ(video->IsPlaying(), s.videoPlays) << "panoramic video";
        }
        // The next case builds its partners in the same engine, so the old ones must be gone at
        // once and not at the end of a frame. The ambient source needs no entry, since it sits on
        // the same object as the ambient master.
        for (auto* o : {&spot->gameObject(), &panel->gameObject(), &ambient->gameObject(), &video->gameObject(),
                        &master->gameObject()}) {
            engine.DestroyImmediate(*o);
        }
    }
}

TEST_F(AudioMasterTest, AScenePartnerThatIsMissingCountsAsSilent) {
    // Only the ambient audio: the rules run and change nothing.
    engine::SceneObject& amb = engine.CreateObject("Ambient");
    ambientSource = &amb.AddComponent<platform::AudioSource>();
    ambient = &amb.AddComponent<viewer::AmbientAudioMaster>();
    ambientSource->SetClip(Tone(30));
    ambientSource->Play();
    ambient->isAudioPlaying = true;
    AudioMaster& m = MakeMaster();
    // The links are empty handles and not errors; the second of play below then runs the rules
    // with them empty.
    EXPECT_FALSE(m.audspotEval);
    EXPECT_FALSE(m.videoAnnot);
    EXPECT_FALSE(m.video3dMan);
    Play(1.0);
    EXPECT_TRUE(ambientSource->isPlaying());
    EXPECT_FALSE(m.isPausedAmbAud);
}

TEST_F(AudioMasterTest, HoverSoundsAreSpacedByRealTimeAndExtraOnesDropped) {
    struct Case {
        // The gap is counted from the last request that sounded, not from the last one made. With
        // four gaps of 0.03 s the requests come at 0.03, 0.06, 0.09 and 0.12 s; the first three
        // are dropped, and the last sounds because 0.12 is more than 0.1.
        std::vector<double> gaps;  // real seconds before each request after the first
        // Holds one entry more than gaps, as the first request has no gap before it.
        std::vector<bool> sounds;  // whether each request sounds
    };
    const std::vector<Case> cases{
        {{0.05}, {true, false}},
        {{0.15}, {true, true}},
        {{0.06, 0.06}, {true, false, true}},
        {{0.03, 0.03, 0.03, 0.03}, {true, false, false, false, true}},
        {{0.1}, {true, false}},  // the spacing is a least gap: later than, not equal to
    };
    AudioMaster& m = MakeMaster();
    platform::AudioSource& hover = *m.soundOnHover.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.gaps));
        // Moves well past the spacing left by the previous case, so the first request of each case
        // sounds.
        clock.Advance(1.0);
        Frame(0.1);
        for (std::size_t i = 0; i < c.sounds.size(); ++i) {
            // Only the clock moves here and no frame is run, so the spacing must be measured on
            // the clock and not on frame times.
            if (i > 0) clock.Advance(c.gaps[i - 1]);
            // Silences an earlier request, so that isPlaying below speaks for this one alone.
            hover.Stop();
            m.PlayOnHoverSound();
            EXPECT_EQ(hover.isPlaying(), c.sounds[i]) << "request " << i;
        }
        hover.Stop();
        Play(0.5);
        EXPECT_FALSE(hover.isPlaying()) << "a dropped request is not played later";
    }

    m.PlayOnInteractSound();
    EXPECT_TRUE(m.soundOnInteract->isPlaying());
    // Looked up through the device interface and not through AudioMaster, to prove that the
    // component can be found under that type.
    engine.FindObjectOfType<device::IAudioMaster>()->PlayOnSwipeSound();
    EXPECT_TRUE(m.soundOnSwipe->isPlaying()) << "the navigation actions reach the swipe sound";
}

TEST_F(AudioMasterTest, TheFirstMasterIsTheInstanceUntilItGoes) {
    {
        // The capture has its own block, so its error line cannot satisfy the same check at the
        // end of the test.
        engine::ScopedLogCapture log;
        EXPECT_EQ(AudioMaster::getInstance(), nullptr);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "No AudioMaster instance"));
    }
    AudioMaster& first = MakeMaster();
    AudioMaster& second = MakeMaster();
    EXPECT_EQ(AudioMaster::getInstance(), &first);
    // The second master goes first: its teardown must not clear an instance that belongs to
    // another. Once the first has gone too, no master is left, and getInstance returns null and
    // logs the error again.
    engine.DestroyImmediate(second.gameObject());
    EXPECT_EQ(AudioMaster::getInstance(), &first) << "a master that was never the instance leaves it alone";
    engine.DestroyImmediate(first.gameObject());
    engine::ScopedLogCapture log;
    EXPECT_EQ(AudioMaster::getInstance(), nullptr);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "No AudioMaster instance"));
}

}  // namespace
