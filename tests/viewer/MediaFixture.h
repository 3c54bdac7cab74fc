/*
 * Gives media tests a shared stock of generated clips and a ready-made video player in either
 * projection mode. MediaLibrary encodes a clip on its first request and hands out the stored path
 * after that; MediaViewerTest copies or packs such files into the data folder and adds its loader,
 * resolver and capturing mixer to the services already current. MakeVideoRig builds the player
 * with its spheres and button and returns handles to them in a VideoRig, and Play then moves the
 * game clock on.
 */
#pragma once
// The viewer's media tests: the viewer fixture plus a clip loader, a
// scripted stream resolver and a mixer on the manual clock, clips made once
// per test binary with FFmpeg, packages of them in the data folder, and a
// video render player built as a scene would build it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/Sprite.h"
#include "platform/AudioClipLoader.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"
#include "platform/AudioSource.h"
#include "platform/Services.h"
#include "platform/StreamResolverFake.h"
#include "platform/VideoPlayer.h"
#include "support/MediaTestFiles.h"
#include "support/TempDir.h"
#include "viewer/Vid3dUtils.h"
#include "viewer/Video3dManager.h"
#include "viewer/VideoEyeLayout.h"

namespace mediaviewertest {

using testsupport::MediaTestFiles;
using testsupport::VideoLayout;
using testsupport::VideoSpec;

// Clips made once for the whole test binary, in a folder removed at exit.
class MediaLibrary {
public:
    // A clip of that layout and length (10 frames per second, with a tone).
    static const std::string& Video(VideoLayout layout, double seconds = 3.0) {
        auto& self = Instance();
        // Layout and length together identify a clip. A layout of value 1 and 3.0 seconds give
        // "1-3.000000"; lengths that agree to six decimals share one file.
        const std::string key = std::to_string(static_cast<int>(layout)) + "-" + std::to_string(seconds);
        auto it = self.made_.find(key);
        if (it != self.made_.end()) return it->second;
        VideoSpec spec;
        spec.layout = layout;
        spec.seconds = seconds;
        const std::string path = self.dir_.file("clip-" + key + ".mp4");
        std::string error;
        if (!MediaTestFiles::MakeVideo(path, spec, error)) ADD_FAILURE() << error;
        // References to a std::map's values stay valid when more entries are added, so a caller
        // may keep the returned path while other clips are made.
        return self.made_.emplace(key, path).first->second;
    }
    // A mono MP3 tone.
    static const std::string& Tone(double seconds) {
        auto& self = Instance();
        // The prefix keeps tones apart from videos, whose keys start with a number, in the map
        // they share.
        const std::string key = "tone-" + std::to_string(seconds);
        auto it = self.made_.find(key);
        if (it != self.made_.end()) return it->second;
        const std::string path = self.dir_.file(key + ".mp3");
        std::string error;
        if (!MediaTestFiles::MakeMp3(path, seconds, 440, 1, error)) ADD_FAILURE() << error;
        return self.made_.emplace(key, path).first->second;
    }

private:
    static MediaLibrary& Instance() {
        // Built on first use and destroyed at program exit, so the folder outlasts each test that
        // uses its files.
        static MediaLibrary library;
        return library;
    }
    testsupport::TempDir dir_;
    std::map<std::string, std::string> made_;
};

// A video render player with every scene field set.
struct VideoRig {
    engine::Handle<viewer::Video3dManager> manager;
    engine::Handle<platform::VideoPlayer> player;
    engine::Handle<platform::AudioSource> sound;
    // Which of these are set depends on the projection mode: sphereLR alone in MAT, the other five
    // otherwise. The rest stay empty.
    engine::Handle<engine::SceneObject> sphereLR, sphereMono, sphereL, sphereR, hSphereL, hSphereR;
    engine::Handle<engine::MeshRenderer> sphereMeshLR;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::CanvasGroup> buttonGroup;
    engine::Handle<engine::Image> icon;
    // Two separate objects, so comparing pointers tells which icon is showing.
    engine::SpritePtr play = std::make_shared<engine::Sprite>();
    engine::SpritePtr pause = std::make_shared<engine::Sprite>();
    engine::TexturePtr rt;

    viewer::Video3dManager& operator*() const { return *manager.get(); }
    viewer::Video3dManager* operator->() const { return manager.get(); }

    // The spheres switched on, by their names.
    std::vector<std::string> ActiveSpheres() const {
        std::vector<std::string> on;
        // Empty handles are skipped, which makes this work in both modes. The names come out in
        // the order of this list, not in the order of switching on, so expected lists have to
        // follow it.
        for (const auto* s : {&sphereLR, &sphereMono, &sphereL, &sphereR, &hSphereL, &hSphereR}) {
            if (s->get() && s->get()->activeSelf()) on.push_back(s->get()->name());
        }
        return on;
    }
};

class MediaViewerTest : public viewertest::ViewerTest {
protected:
    MediaViewerTest() {
        // The base constructor has already run, so its services are edited in place through the
        // reference and the entries not named here stay as they were.
        auto& services = platform::Services::Current();
        services.audioClips = &loader;
        services.streamResolver = &resolver;
        engine.AddFrameService(loader);
        engine.AddFrameService(resolver);
        auto capture = std::make_unique<platform::AudioCaptureOutput>();
        output = capture.get();
        mixer = std::make_unique<platform::AudioMixer>(engine, std::move(capture));
        viewer::Vid3dUtils::bundle.reset();
    }
    ~MediaViewerTest() override {
        // The package and the mixer go while the engine still exists. The loader and the resolver
        // are members that die before the base class, so they are taken out of the engine and the
        // services must not keep their addresses.
        viewer::Vid3dUtils::bundle.reset();
        mixer.reset();
        engine.RemoveFrameService(resolver);
        engine.RemoveFrameService(loader);
        auto& services = platform::Services::Current();
        services.audioClips = nullptr;
        services.streamResolver = nullptr;
    }

    // A file of the data folder with the bytes of `from`.
    std::string CopyToData(const std::string& name, const std::string& from) {
        const std::string path = data.file(name);
        // Overwriting lets a test put new bytes under a name it has used before.
        std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // A package (ZIP) in the data folder.
    std::string ZipToData(const std::string& name, const std::vector<testsupport::ZipEntry>& entries) {
        const std::string path = data.file(name);
        std::string error;
        if (!MediaTestFiles::MakeZip(path, entries, error)) ADD_FAILURE() << error;
        return path;
    }
    static platform::VideoClipPtr ClipOf(const std::string& path) {
        std::string error;
        auto clip = platform::VideoClip::FromFile(path, error);
        if (!clip) ADD_FAILURE() << error;
        return clip;
    }

    engine::SceneObject& Sphere(const std::string& name, engine::MaterialPtr material) {
        engine::SceneObject& sphere = engine.CreateObject(name);
        sphere.AddComponent<engine::MeshRenderer>(std::move(material));
        return sphere;
    }

    // Built inactive and switched on once every field is set, as a scene does.
    VideoRig MakeVideoRig(viewer::Video3dManager::ProjectionMode mode, engine::TexturePtr rt = nullptr) {
        using VF = viewer::Video3dManager::VideoFormat;
        using viewer::VideoEye;
        using Layout = viewer::VideoEyeLayout;
        VideoRig rig;
        engine::SceneObject& object = engine.CreateObject("Video3d");
        object.SetActive(false);
        auto& player = object.AddComponent<platform::VideoPlayer>();
        player.SetWaitForFrames(true);
        auto& sound = object.AddComponent<platform::AudioSource>();
        auto& manager = object.AddComponent<viewer::Video3dManager>();
        manager.projMode = mode;
        // One sphere serves both eyes here and starts with the stacked stereo material. The render
        // texture argument is not used in this mode, so rig.rt stays null.
        if (mode == viewer::Video3dManager::ProjectionMode::MAT) {
            manager.mat_LR_mono360 = Layout::MakeMaterial(VF::vt_mono360);
            manager.mat_LR_3dv = Layout::MakeMaterial(VF::vt_3dv);
            manager.mat_LR_1803dh = Layout::MakeMaterial(VF::vt_180x180_3dh);
            engine::SceneObject& lr = Sphere("sphereLR", manager.mat_LR_3dv);
            manager.sphereLR = &lr;
            manager.sphereMeshLR = lr.GetComponent<engine::MeshRenderer>();
            rig.sphereLR = &lr;
            rig.sphereMeshLR = manager.sphereMeshLR;
        } else {
            manager.rt = rt;
            rig.rt = rt;
            // The materials of this mode all show the one render texture. The stereo ones differ
            // in the eye they are made for, and each sphere gets its own.
            manager.mat_mono360 = Layout::MakeMaterial(VF::vt_mono360, {}, rt);
            manager.mat_L_3dv = Layout::MakeMaterial(VF::vt_3dv, VideoEye::Left, rt);
            manager.mat_R_3dv = Layout::MakeMaterial(VF::vt_3dv, VideoEye::Right, rt);
            manager.mat_L_1803dh = Layout::MakeMaterial(VF::vt_180x180_3dh, VideoEye::Left, rt);
            manager.mat_R_1803dh = Layout::MakeMaterial(VF::vt_180x180_3dh, VideoEye::Right, rt);
            manager.sphereMono = rig.sphereMono = &Sphere("sphereMono", manager.mat_mono360);
            manager.sphereL = rig.sphereL = &Sphere("sphereL", manager.mat_L_3dv);
            manager.sphereR = rig.sphereR = &Sphere("sphereR", manager.mat_R_3dv);
            manager.hSphereL = rig.hSphereL = &Sphere("hSphereL", manager.mat_L_1803dh);
            manager.hSphereR = rig.hSphereR = &Sphere("hSphereR", manager.mat_R_1803dh);
        }
        engine::SceneObject& buttonObject = engine.CreateObject("BtnPlayPause");
        manager.btnPlayPause = rig.button = &buttonObject.AddComponent<engine::Button>();
        manager.cgBtnPlayPause = rig.buttonGroup = &buttonObject.AddComponent<engine::CanvasGroup>();
        manager.imgInnerIcon = rig.icon = &buttonObject.AddComponent<engine::Image>();
        manager.sprPlay = rig.play;
        manager.sprPause = rig.pause;
        // Activation comes after the last field is set, because the manager must not start with
        // spheres, materials or button missing.
        object.SetActive(true);
        rig.manager = &manager;
        rig.player = &player;
        rig.sound = &sound;
        return rig;
    }

    // Frames of 0.1 s until `seconds` of game time have passed.
    void Play(double seconds) { RunFor(seconds, 0.1); }

    platform::AudioClipLoader loader;
    platform::StreamResolverFake resolver;
    // Owned by the mixer, so it is valid until the destructor resets that.
    platform::AudioCaptureOutput* output = nullptr;
    std::unique_ptr<platform::AudioMixer> mixer;
};

}  // namespace mediaviewertest
