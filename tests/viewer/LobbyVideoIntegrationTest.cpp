// The lobby's player of video renders and its interface sounds, in the scene
// as the app assembles it: a video render downloaded from the local content
// service plays on the video sphere, and the lobby cleans it up again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "LobbyServiceFixture.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "platform/AudioClipLoader.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"
#include "platform/AudioSource.h"
#include "platform/DeviceServices.h"
#include "platform/VideoPlayer.h"
#include "platform/XrDevice.h"
#include "device/VRGazeInputModule.h"
#include "device/VR_SDKWrapper.h"
#include "render/GlRenderer.h"
#include "render/SceneRenderer.h"
#include "support/MediaTestFiles.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/AudioMaster.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"
#include "viewer/Vid3dUtils.h"
#include "viewer/Video3dManager.h"
#include "viewer/VideoEyeLayout.h"

namespace {

using contentservice::Json;
using testsupport::MediaTestFiles;

// Runs the lobby scene headless with a capturing mixer and checks its video player and interface
// sounds. For the video test a generated experience is stored in the content service, the lobby is
// loaded, the device is bound and the package downloads; the render is then opened, sampled as
// texture and as drawn pixels, paused and resumed by gaze, and closed. The helpers share the
// pointers that OpenLobby fills, so it has to run before them. Vid3dUtils::bundle is static, so it
// is cleared before and after each test.
class LobbyVideoTest : public lobbytest::LobbyServiceTest {
protected:
    // The loader and the mixer are in place before the base set-up, which asks MoreServices for
    // the loader's address and then registers the scenes.
    void SetUp() override {
        viewer::Vid3dUtils::bundle.reset();
        engine.AddFrameService(clipLoader);
        auto capture = std::make_unique<platform::AudioCaptureOutput>();
        // The pointer is taken before the move: from the next line on the mixer owns the output,
        // and the tests still read its samples.
        sound = capture.get();
        mixer = std::make_unique<platform::AudioMixer>(engine, std::move(capture));
        LobbyServiceTest::SetUp();
    }
    void TearDown() override {
        LobbyServiceTest::TearDown();
        mixer.reset();
        engine.RemoveFrameService(clipLoader);
        viewer::Vid3dUtils::bundle.reset();
    }
    // The base calls this during SetUp and then writes its own preferences, HTTP client, device,
    // decoder and paths over the result, so a value set here for one of those would be lost.
    platform::Services MoreServices() override {
        platform::Services s;
        s.audioClips = &clipLoader;
        return s;
    }

    // Loads the lobby and finds its parts.
    void OpenLobby() {
        engine.LoadScene(app::kMainLobbyScene);
        Frame();
        sm = engine.FindObjectOfType<viewer::VR_SceneMaster>();
        vm = engine.FindObjectOfType<viewer::VREMaster>();
        video = engine.FindObjectOfType<viewer::Video3dManager>();
        ASSERT_TRUE(sm && vm && video);
        ASSERT_TRUE(video->vp && video->audSource);
        // Every run shows the same pictures.
        video->vp->SetWaitForFrames(true);
        for (engine::Camera* camera : engine.FindObjectsOfType<engine::Camera>()) {
            if (camera->stereoEye == engine::CameraEye::Left) leftEye = camera;
            if (camera->stereoEye == engine::CameraEye::Right) rightEye = camera;
            if (camera->gameObject().name() == "UICamera") uiCamera = camera;
        }
        ASSERT_TRUE(leftEye && rightEye && uiCamera);
    }

    // An experience of one render whose bundle is a stacked stereo clip in a
    // package, the clip under a nested path, as the service would offer it.
    void PutVideoExperience(const std::string& playbackMode) {
        // The studio experience that the service generated on start serves as the template, so
        // only the fields that differ are written here, and the service must already be running.
        std::ifstream in(service->dataDir() / "vres" / "demo-studio.json");
        Json doc = Json::parse(in);
        doc["slug"] = "demo-video";
        doc["name"] = "Video Room";
        Json& group = doc["groups"][0];
        group["vre"] = "demo-video";
        Json& render = group["fprs"][0];
        render.erase("ziview");
        render["slug"] = "video-room-1";
        render["vre"] = "demo-video";
        render["unity_bundle"] = "{base}/files/demo-video/video-room-1.vab";
        render["video_format"] = "stacked";
        render["video_playback_mode"] = playbackMode;
        doc["fpr_data"]["fprs"][0]["id"] = "video-room-1";

        testsupport::VideoSpec spec;
        spec.layout = testsupport::VideoLayout::TopBottom;
        spec.seconds = 3.0;
        std::string error;
        const std::string clip = tmp.file("video-room-1.mp4");
        ASSERT_TRUE(MediaTestFiles::MakeVideo(clip, spec, error)) << error;
        const auto folder = service->dataDir() / "files" / "demo-video";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(MediaTestFiles::MakeZip((folder / "video-room-1.vab").string(),
                                            {{.name = "Assets/Renders/video-room-1.mp4", .file = clip, .text = {}, .compress = false}}, error))
            << error;
        ASSERT_TRUE(service->PutExperience(doc, error)) << error;
    }

    // The device registers, is given the experience and bound; its files download.
    void BindAndDownload() {
        // An empty code means that no device registered within 20 seconds of game time. The list
        // is set before the binding, so a check that finds the device bound can also find the
        // experience.
        const std::string code = RegisteredDevice();
        ASSERT_FALSE(code.empty());
        std::string error;
        ASSERT_TRUE(service->SetDeviceVres(code, {"demo-video"}, error)) << error;
        ASSERT_TRUE(service->BindDevice(code, "owner@example.com", "Olive Owner"));
        ASSERT_TRUE(RunUntil([&] { return vm->vres && vm->vres->size() == 1; }, 30.0));
        ASSERT_TRUE(RunUntil([&] { return !vm->IsDownloading() && vm->vres->at(0)->isLoaded; }, 60.0));
    }

    // Through the real renderer: turned towards the eye marker of the test
    // pictures (block 8 of 10, about 126 degrees right of ahead), the left eye
    // sees it black and the right eye white.
    void ExpectEachEyeSeesItsPicture(render::GlRenderer* renderer) {
        // The picture's ten blocks cover 360 degrees, 36 each, with straight ahead in the middle
        // at 180. Counting from 0, the centre of block 8 lies at 8.5 * 36 = 306, which is 126 to
        // the right. The rig's old rotation is kept and put back, because the gaze steps later in
        // the test start from it.
        auto* wrapper = engine.FindObjectOfType<device::VR_SDKWrapper>();
        ASSERT_TRUE(wrapper && wrapper->prefabTransform());
        const engine::Quaternion facing = wrapper->prefabTransform()->rotation();
        wrapper->prefabTransform()->SetRotation(engine::Quat::Euler(0.0f, 126.0f, 0.0f));
        {
            // The scene renderer has to exist before Frame runs, as that frame is what
            // ReadEyePixels reads back. The inner scope ends it before the rig turns back.
            render::SceneRenderer scene(engine, *renderer, nullptr, {.followStereoKit = false});
            Frame();
            const auto size = renderer->eyeSize();
            auto centre = [&](render::Eye eye) {
                const std::vector<std::uint8_t> pixels = renderer->ReadEyePixels(eye);
                double sum = 0.0;
                int n = 0;
                for (int y = size.height / 2 - 4; y < size.height / 2 + 4; ++y) {
                    for (int x = size.width / 2 - 4; x < size.width / 2 + 4; ++x) {
                        // Four bytes per pixel, row after row: at x = 28, y = 28 and a width of 64
                        // the index is 4 * (28 * 64 + 28) = 7280. The fourth byte stays out of the
                        // average.
                        const std::size_t i = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                                                   static_cast<std::size_t>(x));
                        sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
                        ++n;
                    }
                }
                return sum / n;
            };
            // Both limits lie 40 steps from the ends of the 0 to 255 range, which leaves room for
            // compression and filtering. Swapped eyes fail both checks; one picture shown to both
            // eyes fails one of them.
            EXPECT_LT(centre(render::Eye::Left), 40.0) << "the left eye's marker is black";
            EXPECT_GT(centre(render::Eye::Right), 215.0) << "the right eye's marker is white";
        }
        wrapper->prefabTransform()->SetRotation(facing);
    }

    // Turns the head through the headset's centre eye (the rig stays) so the
    // UI camera looks straight at `target`, then runs a frame.
    void LookAt(platform::FakeXrDevice& xr, const engine::Transform& target) {
        auto* wrapper = engine.FindObjectOfType<device::VR_SDKWrapper>();
        ASSERT_TRUE(wrapper && wrapper->CB_HeadPose && wrapper->prefabTransform());
        const engine::Transform& head = wrapper->CB_HeadPose->transform();
        // The camera's rotation is the head's times an offset; this isolates the offset, which
        // stays the same when the head turns.
        const engine::Quaternion toCamera = glm::inverse(head.rotation()) * uiCamera->transform().rotation();
        const engine::Vector3 from = uiCamera->transform().position();
        // The head must satisfy head * toCamera = look, so it is look * inverse(toCamera). The
        // order matters, because rotations do not commute.
        const engine::Quaternion world = engine::Quat::LookRotation(target.position() - from) * glm::inverse(toCamera);
        // The centre eye is given relative to the rig, so the rig's own world rotation is taken
        // out first.
        xr.SetCenterEye(glm::inverse(wrapper->prefabTransform()->rotation()) * world);
        Frame();
    }

    engine::SceneObject* Sphere() const { return video->sphereLR.get(); }
    std::uint32_t Mask(std::initializer_list<std::string_view> names) const { return engine::Layers::GetMask(names); }

    platform::AudioClipLoader clipLoader;
    platform::AudioCaptureOutput* sound = nullptr;
    std::unique_ptr<platform::AudioMixer> mixer;
    viewer::VR_SceneMaster* sm = nullptr;
    viewer::VREMaster* vm = nullptr;
    viewer::Video3dManager* video = nullptr;
    engine::Camera* leftEye = nullptr;
    engine::Camera* rightEye = nullptr;
    engine::Camera* uiCamera = nullptr;
};

TEST_F(LobbyVideoTest, AVideoRenderFromTheServicePlaysOnTheSphereAndTheLobbyCleansItUp) {
    ASSERT_TRUE(MediaTestFiles::FfmpegAvailable());
    std::string error;
    // The renderer is made before anything else, so a machine without headless GL skips the test
    // before a clip is encoded or downloaded.
    auto renderer = render::GlRenderer::CreateHeadless({{64, 64}, {128, 64}, 16, 16}, error);
    if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
    PutVideoExperience("loop");
    OpenLobby();

    // The scene's player: found by the catalogue, idle, its sphere where both
    // eyes see it during a video and no other camera reaches.
    EXPECT_EQ(vm->vidPlayerFwk.get(), video);
    EXPECT_EQ(video->projMode, viewer::Video3dManager::ProjectionMode::MAT);
    ASSERT_TRUE(Sphere() && video->sphereMeshLR);
    EXPECT_FALSE(Sphere()->activeSelf());
    EXPECT_EQ(Sphere()->layer(), engine::Layers::UI);
    // Half the width of the bounding box is the sphere's radius. A point at angle a from a
    // camera's axis has the depth radius * cos(a): with cos 75 about 0.26, a radius of 100 gives
    // about 26, and the UI camera's far plane has to be nearer than that to clip it.
    const float radius = video->sphereMeshLR->meshFilter()->sharedMesh->bounds().extents.x;
    EXPECT_LT(radius, leftEye->farClipPlane);
    EXPECT_LT(radius, rightEye->farClipPlane);
    // Seen from the centre, even a direction 75 degrees off the UI camera's axis lies beyond its far plane.
    EXPECT_GT(radius * std::cos(75.0f * engine::Mathf::Deg2Rad), uiCamera->farClipPlane);
    EXPECT_EQ(video->btnPlayPause->gameObject().layer(), engine::Layers::UI);
    EXPECT_EQ(video->cgBtnPlayPause->alpha(), 0.0f);
    ASSERT_TRUE(video->imgInnerIcon && video->sprPlay && video->sprPause);
    EXPECT_EQ(video->imgInnerIcon->sprite, video->sprPlay);

    BindAndDownload();
    const auto fpr = vm->vres->at(0)->GetCurFPR();
    ASSERT_TRUE(fpr);
    EXPECT_EQ(fpr->bundleType, content::FPRV2::BUNDLE_TYPE::VID_3DV);
    EXPECT_EQ(fpr->playbackMode, content::FPRV2::PLAYBACK_MODE::LOOP);
    EXPECT_TRUE(std::filesystem::exists(tmp.file("data/" + fpr->GetSlugWithVer() + ".vab")));

    // Opened through the catalogue's navigation, as a tile does.
    vm->SetVREIdx(0);
    sm->guiMaster()->EnableFPRMode(false);
    ASSERT_TRUE(RunUntil([&] { return vm->HasLoaded() && video->IsPlaying(); }, 10.0));
    EXPECT_EQ(vm->CurFPRSlug(), "video-room-1");
    ASSERT_TRUE(viewer::Vid3dUtils::bundle);
    EXPECT_TRUE(Sphere()->activeInHierarchy());
    engine::MaterialPtr material = video->sphereMeshLR->sharedMaterial();
    EXPECT_EQ(material, video->mat_LR_3dv);
    EXPECT_EQ(video->videoFormat, viewer::Video3dManager::VideoFormat::vt_3dv);
    EXPECT_TRUE(video->vp->isLooping());
    EXPECT_EQ(video->vp->GetTargetAudioSource(0), video->audSource.get());
    EXPECT_EQ(material->GetColor("_Tint"), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(video->cgBtnPlayPause->alpha(), 1.0f);
    EXPECT_EQ(video->imgInnerIcon->sprite, video->sprPause);
    EXPECT_FALSE(vm->LSkyMesh->enabled());
    EXPECT_FALSE(vm->RSkyMesh->enabled());

    // Past the state machine's fade steps the eyes still see the video's layers.
    RunFor(3.0);
    // Each eye keeps its own sky layer besides UI, the layer of the sphere. A late fade step that
    // put back a mask without UI would hide the video.
    EXPECT_EQ(leftEye->cullingMask, Mask({"UI", "LSky"}));
    EXPECT_EQ(rightEye->cullingMask, Mask({"UI", "RSky"}));
    // The clip lasts 3 seconds and at least that much game time has passed since it started, so
    // without looping it would have ended.
    ASSERT_TRUE(video->IsPlaying());
    engine::TexturePtr frame = material->GetTexture("_MainTex");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame, video->vp->texture()) << "the sphere shows the player's picture";
    ASSERT_EQ(frame->width(), MediaTestFiles::kEyeWidth);
    ASSERT_EQ(frame->height(), 2 * MediaTestFiles::kEyeHeight);
    // Each eye samples its own picture of the stacked frame, both of the same moment.
    auto shown = [&](viewer::VideoEye eye) {
        const auto region = viewer::VideoEyeLayout::RegionIn(*material, eye);
        EXPECT_TRUE(region);
        // The region's y is a fraction of the frame's height. With 0.5 and a frame of 2 *
        // kEyeHeight rows this gives row kEyeHeight, where the other half of the stacked picture
        // begins.
        const int y = region ? static_cast<int>(region->y * static_cast<float>(frame->height())) : 0;
        EXPECT_EQ(MediaTestFiles::ReadEye(*frame, 0, y), static_cast<int>(eye));
        return MediaTestFiles::ReadFrameIndex(*frame, 0, y);
    };
    const int before = shown(viewer::VideoEye::Left);
    // Two equal negative readings would pass the comparison of the eyes below, so the first has to
    // be a real frame number.
    EXPECT_GE(before, 0);
    EXPECT_EQ(shown(viewer::VideoEye::Right), before);
    RunFor(0.5);
    // At 10 frames per second, half a second is about 5 of the clip's 30 frames, so even a loop in
    // between cannot land on the same index.
    EXPECT_NE(shown(viewer::VideoEye::Left), before) << "the picture moves on";
    ExpectEachEyeSeesItsPicture(renderer.get());

    // The gaze rests on the button through the lobby's own input module: its
    // dwell clicks pause; looking away and back again clicks play.
    auto* gaze = engine.FindObjectOfType<device::VRGazeInputModule>();
    ASSERT_TRUE(gaze);
    engine::SceneObject& button = video->btnPlayPause->gameObject();
    platform::FakeXrDevice xr;
    // A copy of the current device services with just the headset replaced, in force until the
    // scope object is reset. The fake is declared before that object, so it outlives it even if an
    // assertion leaves the test early.
    platform::DeviceServices devices = platform::DeviceServices::Current();
    devices.xr = &xr;
    std::optional<platform::ScopedDeviceServices> headset(std::in_place, devices);
    LookAt(xr, button.transform());
    ASSERT_EQ(gaze->currentLookAtHandler.get(), &button);
    EXPECT_TRUE(video->IsPlaying()) << "no click before the dwell";
    ASSERT_TRUE(RunUntil([&] { return !video->IsPlaying(); }, 4.0));
    // The timer rests at kFired after its click, and the further second of gazing below must not
    // produce another, which would resume the video.
    EXPECT_EQ(gaze->currentLookAtHandlerClickTime, device::VRGazeInputModule::kFired);
    EXPECT_EQ(video->imgInnerIcon->sprite, video->sprPlay);
    RunFor(1.0);
    EXPECT_FALSE(video->IsPlaying()) << "one click per dwell";
    // Looking straight ahead takes the gaze off the button, so the next LookAt counts as a new
    // arrival and starts a fresh dwell.
    xr.SetCenterEye(engine::Quat::Identity());
    Frame();
    EXPECT_NE(gaze->currentLookAtHandler.get(), &button);
    LookAt(xr, button.transform());
    ASSERT_TRUE(RunUntil([&] { return video->IsPlaying(); }, 4.0));
    EXPECT_EQ(video->imgInnerIcon->sprite, video->sprPause);
    xr.SetCenterEye(engine::Quat::Identity());
    Frame();
    headset.reset();

    // Back to the lobby by the menu's close action.
    sm->guiMaster()->DisableFPRMode();
    ASSERT_TRUE(RunUntil([&] { return vm->HasLoaded() && vm->IsLobby(); }, 10.0));
    // The wait of 150 frames lets the fade steps that follow the load finish before the clean-up
    // is checked.
    RunFor(3.0);
    EXPECT_FALSE(Sphere()->activeSelf());
    EXPECT_FALSE(video->vp->clip());
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_FALSE(viewer::Vid3dUtils::bundle) << "the package is released";
    EXPECT_EQ(video->cgBtnPlayPause->alpha(), 0.0f);
    EXPECT_FALSE(video->cgBtnPlayPause->blocksRaycasts);
    EXPECT_EQ(video->imgInnerIcon->sprite, video->sprPlay);
    EXPECT_TRUE(vm->LSkyMesh->enabled());
    EXPECT_TRUE(vm->RSkyMesh->enabled());
}

TEST_F(LobbyVideoTest, TheInterfaceSoundsHaveShortClipsAndPlayOnRequest) {
    OpenLobby();
    viewer::AudioMaster* master = viewer::AudioMaster::getInstance();
    ASSERT_TRUE(master);
    // Pointers to members let one loop put each sound through the same checks: its source handle
    // and the method that plays it.
    struct Case {
        const char* name;
        engine::Handle<platform::AudioSource> viewer::AudioMaster::*source;
        void (viewer::AudioMaster::*play)();
    };
    const Case cases[] = {
        {"swipe", &viewer::AudioMaster::soundOnSwipe, &viewer::AudioMaster::PlayOnSwipeSound},
        {"hover", &viewer::AudioMaster::soundOnHover, &viewer::AudioMaster::PlayOnHoverSound},
        {"interact", &viewer::AudioMaster::soundOnInteract, &viewer::AudioMaster::PlayOnInteractSound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AudioSource* source = (master->*c.source).get();
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->clip() && source->clip()->isReady());
        EXPECT_GT(source->length(), 0.0);
        // This upper limit is what makes the 0.3 seconds at the end of the loop long enough for a
        // whole pass.
        EXPECT_LE(source->length(), 0.25);
        EXPECT_FALSE(source->loop());
        EXPECT_GT(source->volume(), 0.0f);
        EXPECT_LT(source->volume(), 1.0f);
        EXPECT_FALSE(source->isPlaying());

        RunFor(0.2);  // past the hover spacing
        // Samples captured so far are dropped, so an earlier sound cannot count towards the peak
        // measured below.
        sound->Clear();
        (master->*c.play)();
        EXPECT_TRUE(source->isPlaying());
        Frame();
        Frame();
        float loudest = 0.0f;
        for (float s : sound->samples()) loudest = std::max(loudest, std::abs(s));
        EXPECT_GT(loudest, 0.01f) << "it reaches the mixer";
        // Clip samples reach 1.0 at most, so the peak of a single source stays within its volume.
        // A higher one would mean that the volume was not applied.
        EXPECT_LE(loudest, source->volume()) << "at the source's volume";
        RunFor(0.3);
        EXPECT_FALSE(source->isPlaying()) << "one pass";
    }
}

}  // namespace
