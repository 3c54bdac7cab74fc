/*
 * Checks that ambient audio follows the selected render: it starts after a load outside the lobby,
 * stops when the next load begins, and loops or plays once according to the render's mode. Tests
 * move the catalogue's load flags by hand, usually as LoadBegins, RenderLoaded and Decode. The
 * component notices a change of flags in a frame, the clip decodes in the background, and sound
 * starts in a later frame. Build comes before those helpers, as it creates the objects they use.
 */
#include "viewer/AmbientAudioMaster.h"

#include <gtest/gtest.h>

#include <chrono>

#include "MediaFixture.h"
#include "engine/Debug.h"
#include "standalone/StandaloneViewMaster.h"

namespace {

using mediaviewertest::MediaLibrary;
using mediaviewertest::MediaViewerTest;
using viewer::AmbientAudioMaster;
using namespace std::chrono_literals;

constexpr auto kBound = 20s;  // a bound on the decoder, never a timing

// The viewer's state as the test sets it: the master's own per-frame steps stay out.
class StandaloneState : public standalone::StandaloneViewMaster {
public:
    void Set(StdlViewState state) { viewState_ = state; }

protected:
    void Update() override {}
};

class AmbientAudioMasterTest : public MediaViewerTest {
protected:
    engine::Handle<AmbientAudioMaster> ambient;
    engine::Handle<platform::AudioSource> source;
    engine::Handle<viewer::VREMaster> catalogue;
    std::shared_ptr<content::VRE> vre;

    // An experience of renders "a", "b" (both with the ambient audio `slug`) and "quiet" (none).
    viewer::VREMaster& Build(const std::string& slug = "amb", const std::string& mode = "") {
        engine::SceneObject& object = engine.CreateObject("AmbientAudio");
        source = &object.AddComponent<platform::AudioSource>();
        ambient = &object.AddComponent<AmbientAudioMaster>();
        std::vector<std::shared_ptr<content::FPRV2>> renders;
        for (const char* name : {"a", "b", "quiet"}) {
            auto fpr = viewertest::CubeRender(name);
            if (std::string(name) != "quiet") {
                fpr->ambient_audio = slug;
                fpr->ambient_audio_mode = mode;
            }
            renders.push_back(fpr);
        }
        vre = viewertest::Experience("v", {viewertest::Group("g", renders)});
        viewer::VREMaster& vm = MakeCatalogue(viewertest::List({vre}));
        // The catalogue has found the ambient audio without being told, so that object is created
        // before MakeCatalogue; the link back is set by hand. EXPECT is used because ASSERT does
        // not compile in a function that returns a value.
        EXPECT_EQ(vm.ambAudMaster.get(), ambient.get());
        ambient->vreMaster = &vm;
        catalogue = &vm;
        return vm;
    }
    content::FPRV2& Render(int index) { return *(*(*vre->sgs)[0]->fprs)[static_cast<std::size_t>(index)]; }
    void Select(int index) { (*vre->sgs)[0]->fprIdx = index; }

    // The catalogue's flags over a load, as the render presentation moves them.
    void LoadBegins() {
        // hasLoaded falls here and rises again in RenderLoaded or LobbyLoaded. A frame runs after
        // each move, so the component gets to see both edges; without the fall, a second load
        // would look like no change.
        catalogue->hasLoaded = false;
        catalogue->isLobby = false;
        catalogue->isUnloading = true;  // set since the first lobby load, never cleared
        Frame(0.1);
    }
    void RenderLoaded(int index) {
        // Selected before the flag rises, so the frame that notices the load already reads the new
        // render.
        Select(index);
        catalogue->hasLoaded = true;
        Frame(0.1);
    }
    void LobbyLoaded() {
        catalogue->isLobby = true;
        catalogue->hasLoaded = true;
        Frame(0.1);
    }
    // Lets the clip asked for arrive and start.
    void Decode() {
        // The wait covers the loader's background work, and the frame after it lets the component
        // take up the finished clip. A failed ASSERT leaves only this helper, and the calling test
        // carries on.
        ASSERT_TRUE(loader.WaitUntilIdle(kBound));
        Frame(0.1);
    }
    std::string Tone(const std::string& file, double seconds = 3.0) {
        return CopyToData(file, MediaLibrary::Tone(seconds));
    }
    // A source that is playing while its clip still decodes does not count; the clip must be set
    // and ready as well.
    bool Sounding() const { return source->isPlaying() && source->clip() && source->clip()->isReady(); }
};

TEST_F(AmbientAudioMasterTest, ARenderLoadedOutsideTheLobbyPlaysItsAmbientAudio) {
    Tone("amb.ahs");
    Build();
    engine::ScopedLogCapture log;
    LoadBegins();
    RenderLoaded(0);
    // The name is logged when the clip is requested, not when it sounds: shouldBePlaying is
    // already true while isAudioPlaying waits for the decoder.
    EXPECT_TRUE(log->Contains("Playing amb.ahs"));
    EXPECT_TRUE(ambient->shouldBePlaying);
    EXPECT_FALSE(ambient->isAudioPlaying) << "still decoding";
    Decode();
    EXPECT_TRUE(ambient->isAudioPlaying);
    EXPECT_TRUE(Sounding());
    EXPECT_EQ(source->clip()->name(), "amb.ahs");
    EXPECT_TRUE(source->loop());

    // The same flag again is no change: nothing restarts.
    Play(1.0);
    // This position is beyond 0.5 s, so a restart followed by the 0.5 s below would read lower.
    // The 3 s tone is long enough not to wrap in between.
    const double at = source->time();
    EXPECT_GT(at, 0.5);
    Play(0.5);
    EXPECT_GT(source->time(), at);
}

TEST_F(AmbientAudioMasterTest, OnlyTheExactTextOnceStopsAfterOnePass) {
    Tone("amb.ahs", 0.5);
    Build();
    // The comparison is exact: different case or a trailing space makes the mode unknown, and
    // unknown modes loop just as an empty one does.
    const std::vector<std::pair<std::string, bool>> cases{
        {"once", false}, {"loop", true}, {"", true}, {"ONCE", true}, {"Once", true}, {"once ", true}, {"other", true},
    };
    for (const auto& [mode, loops] : cases) {
        SCOPED_TRACE("mode '" + mode + "'");
        Render(0).ambient_audio_mode = mode;
        // A fresh load for each row, so that the mode just written is the one evaluated.
        LoadBegins();
        RenderLoaded(0);
        Decode();
        ASSERT_TRUE(Sounding());
        EXPECT_EQ(source->loop(), loops);
        // Twice the clip's length: a single pass is over by now, and only a looping source is
        // still playing.
        Play(1.0);
        EXPECT_EQ(source->isPlaying(), loops) << "a 0.5 s clip after 1 s";
    }
}

TEST_F(AmbientAudioMasterTest, TheFileIsNamedByTheMatchingAudioAssetWithItsVersion) {
    struct Case {
        std::string ambient;
        std::string file;  // the only file in the data folder
    };
    Build();
    vre->audioAssets = content::MakeArray<content::AudioAsset>();
    // Two assets share the slug amb with versions 2 and 5, and the first, at index 1, must win.
    // The asset plain with version 1 gives a name without a version, and a slug that matches no
    // asset is used as it stands.
    for (auto [slug, version] : {std::pair{"other", 3.0f}, std::pair{"amb", 2.0f}, std::pair{"amb", 5.0f},
                                 std::pair{"plain", 1.0f}}) {
        content::AudioAsset asset;
        asset.slug = slug;
        asset.assetVer = version;
        vre->audioAssets->push_back(asset);
    }
    const std::vector<Case> cases{
        {"amb", vre->GetASSlugWithVer(1) + ".ahs"},  // the first asset of that slug
        {"plain", "plain.ahs"},
        {"unknown", "unknown.ahs"},
    };
    // If the versioned name equalled the bare one, the first case could not tell whether the asset
    // was consulted.
    ASSERT_NE(cases[0].file, "amb.ahs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ambient);
        // The folder is emptied for each case, so a single file is there to be found and a
        // sounding clip proves that exactly this name was asked for.
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
        Tone(c.file);
        Render(0).ambient_audio = c.ambient;
        LoadBegins();
        RenderLoaded(0);
        Decode();
        EXPECT_TRUE(Sounding());
        EXPECT_EQ(source->clip() ? source->clip()->name() : "", c.file);
    }
}

TEST_F(AmbientAudioMasterTest, TheLobbyStopsItAndTheRenderStartsItAfreshOnReturn) {
    Tone("amb.ahs");
    Build();
    LoadBegins();
    RenderLoaded(0);
    Decode();
    Play(1.0);
    ASSERT_TRUE(Sounding());

    engine::ScopedLogCapture log;
    LoadBegins();
    EXPECT_TRUE(log->Contains("AmbientAudioMaster: Stopping audio")) << "a load begins: the audio stops";
    EXPECT_FALSE(source->isPlaying());
    LobbyLoaded();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(log->Contains("Playing amb.ahs")) << "the lobby plays nothing";

    LoadBegins();
    // The slug is the same as before the lobby, but the clip must not resume near 1 s. Decode runs
    // one frame of 0.1 s, so a fresh start reads below 0.2.
    RenderLoaded(1);  // the same ambient audio
    Decode();
    EXPECT_TRUE(Sounding());
    EXPECT_LT(source->time(), 0.2) << "from the beginning";
}

TEST_F(AmbientAudioMasterTest, ARenderWithoutAmbientAudioOrWithAMissingFilePlaysNothing) {
    Build();
    engine::ScopedLogCapture log;
    LoadBegins();
    RenderLoaded(2);  // no ambient audio
    EXPECT_FALSE(ambient->shouldBePlaying);

    LoadBegins();
    RenderLoaded(0);  // amb.ahs is not there
    // Lets the loader finish with the missing file and runs a frame, so that a late reaction to
    // the failure would show in the checks below.
    Decode();
    Play(0.5);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(ambient->isAudioPlaying);
    EXPECT_EQ(log.sink().Count(engine::LogLevel::Warning), 0u) << "silently";
    EXPECT_EQ(log.sink().Count(engine::LogLevel::Error), 0u);

    // The next evaluation starts afresh.
    Tone("amb.ahs");
    // Render 1 asks for the same name that has just failed, which shows that the failure is not
    // remembered.
    LoadBegins();
    RenderLoaded(1);
    Decode();
    EXPECT_TRUE(Sounding());
}

TEST_F(AmbientAudioMasterTest, AnAmbientNameThatIsNotAPlainFileNameReadsNothing) {
    Build();
    // The names try a parent folder, a subfolder and an embedded zero character. The last needs
    // its explicit length, because a string built from the literal alone would end at the zero and
    // be just x.
    for (const std::string& slug : std::vector<std::string>{"../secret", "a/b", std::string("x\0y", 3)}) {
        // A new capture for each name, so that a warning from an earlier name cannot satisfy the
        // check.
        engine::ScopedLogCapture log;
        Render(0).ambient_audio = slug;
        LoadBegins();
        RenderLoaded(0);
        Decode();
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "AmbientAudioMaster: not a plain file name"));
        EXPECT_FALSE(source->clip());
    }
}

TEST_F(AmbientAudioMasterTest, AClipLoadingAcrossAStopPlaysNothing) {
    Tone("amb.ahs");
    Tone("other.ahs");
    Build();
    {
        SCOPED_TRACE("a load begins while the clip decodes");
        LoadBegins();
        RenderLoaded(0);
        // Confirms that the clip is still on its way; otherwise the load that begins next would
        // stop a finished clip and not an unfinished one.
        ASSERT_TRUE(ambient->isClipLoading());
        LoadBegins();
        EXPECT_FALSE(ambient->isClipLoading());
        // Waits for the loader although the clip was given up, so that a late arrival would have
        // the chance to start playing.
        Decode();
        Play(1.0);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_FALSE(source->clip());
        EXPECT_FALSE(ambient->isAudioPlaying);
        LobbyLoaded();
        Decode();
        Play(0.5);
        EXPECT_FALSE(source->isPlaying()) << "nothing sounds in the lobby either";
    }
    {
        SCOPED_TRACE("the next render is evaluated while the first clip decodes");
        Render(1).ambient_audio = "other";
        LoadBegins();
        RenderLoaded(0);
        // No frame and no wait separates the evaluations, so the request for amb.ahs is replaced
        // by other.ahs before Decode gives either a frame to start in.
        ambient->Evaluate();  // the next evaluation
        Select(1);
        ambient->Evaluate();
        Decode();
        Play(0.5);
        ASSERT_TRUE(Sounding());
        EXPECT_EQ(source->clip()->name(), "other.ahs") << "only the clip of the last evaluation plays";
    }
    {
        SCOPED_TRACE("stopped while decoding");
        // The clip from the block above is still sounding, so it is stopped first. The second stop
        // then has only the newly requested clip to cancel.
        ambient->StopAudio();
        ambient->Evaluate();
        ambient->StopAudio();
        Decode();
        Play(0.5);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_FALSE(ambient->shouldBePlaying);
    }
}

TEST_F(AmbientAudioMasterTest, TheStandaloneViewerTakesTheChangeOnceItViews) {
    Tone("amb.ahs");
    auto& viewerState = engine.CreateObject("StandaloneViewer").AddComponent<StandaloneState>();
    viewerState.Set(StandaloneState::StdlViewState::VRE_DOWNLOADED);
    Build();
    // The ambient audio has found the viewer by itself, which is why the viewer is created before
    // Build. With a viewer present, its state also decides when a change is acted on.
    ASSERT_EQ(ambient->stdlViewMaster.get(), &viewerState);
    LoadBegins();
    RenderLoaded(0);
    Decode();
    Play(0.5);
    EXPECT_FALSE(ambient->shouldEvaluate) << "the change stays pending";
    EXPECT_FALSE(source->isPlaying());

    // No new load takes place here: the change of state alone releases the evaluation held back
    // since the render was loaded.
    viewerState.Set(StandaloneState::StdlViewState::VRE_VIEWING);
    Frame(0.1);
    EXPECT_TRUE(ambient->shouldEvaluate);
    Decode();
    EXPECT_TRUE(Sounding());

    // The viewing state matters for starting only. No load begins here, so nothing stops the clip
    // that is already playing.
    viewerState.Set(StandaloneState::StdlViewState::LS_WAITING);
    Play(0.5);
    EXPECT_TRUE(Sounding()) << "leaving the viewing state does not stop it";
}

}  // namespace
