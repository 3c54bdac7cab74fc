#pragma once
// Developer components that try out single services of the viewer: a test
// file through the download queue followed by a scene change, a video played
// and seeked by clicks with two loaders for a sample clip, a render load that
// reveals an object once shown, and a holder of sample thumbnail links.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace platform {
class AudioSource;
class HttpRequest;
class VideoPlayer;
}
namespace content {
class DownloadManager;
}
namespace viewer {
class VREMaster;
}

namespace devtools {

class TestDownloadManager : public engine::Component {
public:
    std::string TypeName() const override { return "TestDownloadManager"; }

    // The base address of the file-sharing links (a setting).
    std::string path;
    std::vector<std::string> filenames{"s/kz2q8vdt0x3ib1c/TEST_BG_5.ktx?dl=1"};
    engine::Handle<content::DownloadManager> dm;

    void OnAllFinish();
    void OnFinishDownload(platform::HttpRequest* request);
    void OnError(const std::string& error);

protected:
    void Start() override;

private:
    std::uint64_t errorToken_ = 0;
    std::uint64_t finishToken_ = 0;
};

class TestBundledVideoPlayer : public engine::Component {
public:
    std::string TypeName() const override { return "TestBundledVideoPlayer"; }

    engine::Handle<platform::VideoPlayer> vp;
    engine::Handle<platform::AudioSource> audSource;
    // The package file in the persistent data folder (a setting).
    std::string packageFile = "sample.vab";
    std::string videoFile = "Asteroids 2160p_3dv.mp4";

    engine::Routine LoadSceneFromAB();
    engine::Routine LoadSceneFromVid();

protected:
    void Start() override;
    void Update() override;
};

class DemoAudspots : public engine::Component {
public:
    std::string TypeName() const override { return "DemoAudspots"; }

    engine::Handle<viewer::VREMaster> vreMaster;
    engine::Handle<engine::SceneObject> hs1;
    bool initialized = false;

    void LoadOfficeViewVRE() {}

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

// Only holds its settings.
class DelayedSequentialLoad : public engine::Component {
public:
    std::string TypeName() const override { return "DelayedSequentialLoad"; }

    std::string path;
    std::vector<std::string> filenames{"s/0h1x5m2c9q4w7ea/sample_a.thumb?dl=1", "s/3k8r6t1y0u2i9ob/sample_b.thumb?dl=1",
                                       "s/5n4b7v2c8x1z6ls/sample_c.thumb?dl=1", "s/9m3q0w5e2r7t1yp/sample_d.thumb?dl=1"};
    int idx = -1;
    bool isLoaded = false;
};

}  // namespace devtools
