/*
 * Runs viewer code without a headset, network or real time. ViewerTest installs its fakes in
 * process-wide slots when it is constructed and empties those slots when it is destroyed. A test
 * builds a scene with MakeCatalogue, moves time on with Frame or RunFor, and decides itself when
 * downloads finish and face requests are answered. The fakes keep what they were told in public
 * fields, which the test then reads.
 */
#pragma once
// Shared pieces of the viewer tests: an engine on a manual clock with the
// content services of a temporary data folder and a scripted face decoder, a
// camera rig fake that records fades and recentres, a download queue that
// records what is pushed, a usage-event client that records what is tracked,
// and builders of experience records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analytics/SegmentIOMaster.h"
#include "analytics/SegmentioClient.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/ContentServices.h"
#include "content/FPRV2.h"
#include "content/FprTexPtrReceiver.h"
#include "content/TexUtils.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "platform/ScriptedFaceDecoder.h"
#include "poi/MarkupEvaluator.h"
#include "standalone/StandaloneViewUtils.h"
#include "support/RecordingRoomClient.h"
#include "support/TempDir.h"
#include "viewer/CameraRig.h"
#include "viewer/DownloadQueue.h"
#include "viewer/SkyMeshGeometry.h"
#include "viewer/VREMaster.h"

namespace viewertest {

// ---- the camera rig ----

class FakeRig : public engine::Component, public viewer::CameraRig {
public:
    // One ScreenFade call, stamped with the game time at which it was made.
    struct Fade {
        double time;
        viewer::ScreenFadeMode mode;
        float seconds;
    };

    std::vector<Fade> fades;
    int recenters = 0;
    viewer::DeviceOrientation orientation = viewer::DeviceOrientation::LandscapeLeft;
    engine::Quaternion initialInverse = engine::Quat::Identity();

    // Objects: the rig root, its head pose, the centre and eye anchors with
    // their cameras, and the UI camera.
    engine::Handle<engine::SceneObject> root, head, centre, left, right, uiCamera;

    // Has to run after the component is attached and before the rig is used: it takes the owning
    // object as root, and most of the overrides below dereference the handles it fills.
    void Build(engine::Engine& engine) {
        root = &gameObject();
        head = &engine.CreateObject("HeadPose", root.get());
        head->transform().SetLocalPosition({0, 1.4f, 0});
        centre = &engine.CreateObject("CenterEyeAnchor", head.get());
        left = &engine.CreateObject("LeftEyeAnchor", head.get());
        right = &engine.CreateObject("RightEyeAnchor", head.get());
        uiCamera = &engine.CreateObject("UICamera", head.get());
        for (auto* o : {centre.get(), left.get(), right.get(), uiCamera.get()}) o->AddComponent<engine::Camera>();
    }
    // Valid only for the objects that Build gave a camera: the centre, left and right anchors and
    // the UI camera. The root and the head have none.
    engine::Camera& camera(engine::SceneObject* o) { return *o->GetComponent<engine::Camera>(); }
    // Turns the head about the vertical axis (degrees).
    void SetHeadYaw(float yaw) { centre->transform().SetLocalRotation(engine::Quat::Euler(0, yaw, 0)); }
    // Reads the root alone. SetHeadYaw turns a descendant of it, so a test can tell a turn of the
    // rig from a turn of the head.
    float RigYaw() const { return engine::YawOf(root.get()->transform().rotation() * engine::Vec3::Forward); }
    std::size_t FadeCount(viewer::ScreenFadeMode mode) const {
        std::size_t n = 0;
        for (const auto& f : fades) n += f.mode == mode ? 1 : 0;
        return n;
    }

    engine::Transform* prefabTransform() override { return &root->transform(); }
    engine::Transform* headPose() override { return &head->transform(); }
    // Taken from the centre anchor, not from the head object, because that is the one SetHeadYaw
    // turns.
    engine::Quaternion headPoseOrientation() const override { return centre.get()->transform().rotation(); }
    engine::Quaternion headPoseInitialOrientation() const override { return initialInverse; }
    engine::Transform* leftEyeAnchor() override { return &left->transform(); }
    engine::Transform* rightEyeAnchor() override { return &right->transform(); }
    engine::Transform* centerEyeAnchor() override { return &centre->transform(); }
    // Unlike the other accessors this one tolerates an empty handle, so a rig without a UI camera
    // answers null.
    engine::Camera* UI_Camera() override { return uiCamera ? uiCamera->GetComponent<engine::Camera>() : nullptr; }
    // Only counts; the pose stays as it was, so a test that needs a changed heading has to set it.
    void Recenter() override { ++recenters; }
    // Nothing is faded. The call is only logged, so a test can compare when fades were asked for
    // and in which mode; the last argument is dropped.
    void ScreenFade(float fadeTime, viewer::ScreenFadeMode mode, bool) override {
        fades.push_back({engine().frameTime().time, mode, fadeTime});
    }
    viewer::DeviceOrientation deviceOrientation() const override { return orientation; }
};

// ---- the download queue ----

class FakeDownloadQueue final : public viewer::DownloadQueue {
public:
    struct Pushed {
        std::string url;
        std::string filename;
        Callback done;
    };

    // Files not yet completed, oldest first. The front one counts as being in transfer.
    std::vector<Pushed> pending;
    std::vector<Pushed> all;  // every push, in order
    // File names, not addresses, whose transfer is to fail. They are looked up at completion, so a
    // name may be added after its push.
    std::set<std::string> failing;
    int excutes = 0;
    int flushes = 0;
    // Set by Excute and cleared by FinishRun; FinishAll uses it to see whether another run was
    // started.
    bool running = false;

    void Push(std::string url, std::string filename, Callback done) override {
        Pushed p{std::move(url), std::move(filename), std::move(done)};
        // The copy has to come before the move, which would leave nothing in p to record. Pushing
        // does not start a run.
        all.push_back(p);
        pending.push_back(std::move(p));
    }
    // Marks the run as started and transfers nothing; files complete only when the test calls one
    // of the methods below.
    void Excute() override {
        ++excutes;
        running = true;
    }
    // Drops the waiting files without calling their callbacks or raising an error. They stay in
    // the full list, and a run in progress still counts as running.
    void FlushRequests() override {
        ++flushes;
        pending.clear();
    }
    engine::Event<>& OnFinish() override { return finish_; }
    engine::Event<std::string>& OnError() override { return error_; }

    // The file in transfer (the first pending one) completes; nothing else.
    void CompleteOne() {
        if (pending.empty()) return;
        // Taken out by value and erased before completion, because the callback may push or flush
        // and so change the vector. A reference to the front element would then dangle.
        Pushed p = pending.front();
        pending.erase(pending.begin());
        Complete(p);
    }
    // Every pending file completes, then the queue reports its end.
    void FinishRun() {
        // Cleared before anything completes, so that a callback or end handler calling Excute
        // leaves it true and FinishAll goes round again. Files pushed by callbacks during this run
        // are completed in it too, since the loop tests the list anew each time.
        running = false;
        while (!pending.empty()) CompleteOne();
        finish_.Raise();
    }
    // Runs until the queue is idle (runs started by the end handlers included).
    void FinishAll(int maxRuns = 100) {
        // The limit stops a handler that starts a new run at every end from looping forever.
        for (int i = 0; i < maxRuns && running; ++i) FinishRun();
    }
    // Pass an earlier size of the full list to see only what came after: with three pushes already
    // made, Names(3) starts at the fourth.
    std::vector<std::string> Names(std::size_t from = 0) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].filename);
        return out;
    }

private:
    void Complete(const Pushed& p) {
        // A failing file raises the error event and its callback is not called. It has already
        // left the pending list, so a run carries on with the next file.
        if (failing.count(p.filename)) {
            error_.Raise("DownloadManager: Error: " + p.filename + " | 404 Not Found" + p.url);
            return;
        }
        if (p.done) p.done();
    }
    engine::Event<> finish_;
    engine::Event<std::string> error_;
};

// ---- the usage-event client ----

class RecordingTrackerClient final : public analytics::Segmentio::IClient {
public:
    struct Message {
        std::string kind;
        std::string name;
        platform::OrderedJson properties;
    };
    std::vector<Message> messages;

    void Identify(const std::string&, const analytics::Segmentio::Model::Traits&,
                  const std::optional<analytics::Segmentio::Model::Context>&) override {}
    void Track(const std::string&, const std::string& eventName,
               const analytics::Segmentio::Model::Properties& properties,
               const std::optional<analytics::Segmentio::Model::Context>&) override {
        // The properties are stored as ordered JSON, so a test can check their order as well as
        // their values.
        messages.push_back({"track", eventName, properties.json()});
    }
    void Screen(const std::string&, const std::string& name, const analytics::Segmentio::Model::Properties&,
                const std::optional<analytics::Segmentio::Model::Context>&) override {
        // Properties of a screen event are not kept; its message holds only the name.
        messages.push_back({"screen", name, {}});
    }
    void Poll() override {}

    // Matches on the name alone, so a track and a screen event of the same name both appear, in
    // the order they were sent.
    std::vector<Message> Named(const std::string& name) const {
        std::vector<Message> out;
        for (const auto& m : messages) {
            if (m.name == name) out.push_back(m);
        }
        return out;
    }
    std::vector<std::string> Screens() const {
        std::vector<std::string> out;
        for (const auto& m : messages) {
            if (m.kind == "screen") out.push_back(m.name);
        }
        return out;
    }
};

// ---- records ----

// A render of a cube: every face address filled, file stem = slug.
inline std::shared_ptr<content::FPRV2> CubeRender(const std::string& slug, float startingDir = 0) {
    auto fpr = std::make_shared<content::FPRV2>();
    fpr->slug = slug;
    fpr->name = "Render " + slug;
    fpr->thumbnail_url = "http://cdn/" + slug + "/thumb.jpg";
    fpr->startingDir = startingDir;
    for (int i = 0; i < 12; ++i) {
        // The suffix at index i goes into address i, so a face stored in the wrong slot shows in
        // its file name.
        fpr->FaceUrl(i) = std::string("http://cdn/") + slug + "/face" + content::FPRV2::kFaceSuffixes[
            static_cast<std::size_t>(i)] + ".jpg";
    }
    return fpr;
}

inline std::shared_ptr<content::FPRV2> VideoRender(const std::string& slug) {
    // Starts from a cube render, so a video record also has its thumbnail and all its face
    // addresses filled.
    auto fpr = CubeRender(slug);
    fpr->ab_url = "http://cdn/" + slug + "/clip.vab";
    fpr->bundleType = content::FPRV2::BUNDLE_TYPE::VID_MONO360;
    return fpr;
}

inline std::shared_ptr<content::SceneGroup> Group(const std::string& slug,
                                                  std::vector<std::shared_ptr<content::FPRV2>> renders) {
    auto sg = std::make_shared<content::SceneGroup>();
    sg->slug = slug;
    sg->name = "Group " + slug;
    // The array object has to exist before the next line assigns its contents. Each group gets its
    // own, so changing one leaves the others alone.
    sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    *sg->fprs = std::move(renders);
    return sg;
}

inline std::shared_ptr<content::VRE> Experience(const std::string& slug,
                                                std::vector<std::shared_ptr<content::SceneGroup>> groups) {
    // The groups are assigned through the record's pointer without creating an array first, so a
    // new VRE must already hold one.
    auto vre = std::make_shared<content::VRE>();
    vre->slug = slug;
    vre->name = "Experience " + slug;
    vre->status = std::string("published");
    *vre->sgs = std::move(groups);
    return vre;
}

// An experience of `groups` groups with `perGroup` cube renders each, slugs "<slug>-g<i>-r<j>".
inline std::shared_ptr<content::VRE> GridExperience(const std::string& slug, int groups, int perGroup) {
    std::vector<std::shared_ptr<content::SceneGroup>> sgs;
    // Both numbers count from zero: slug "x" with 2 groups of 3 gives x-g0-r0 up to x-g1-r2. Slugs
    // are unique within one experience, so a render can be found by its slug.
    for (int g = 0; g < groups; ++g) {
        std::vector<std::shared_ptr<content::FPRV2>> renders;
        for (int r = 0; r < perGroup; ++r) {
            renders.push_back(CubeRender(slug + "-g" + std::to_string(g) + "-r" + std::to_string(r)));
        }
        sgs.push_back(Group(slug + "-g" + std::to_string(g), std::move(renders)));
    }
    return Experience(slug, std::move(sgs));
}

inline viewer::VreListPtr List(std::vector<std::shared_ptr<content::VRE>> vres) {
    return std::make_shared<viewer::VreList>(std::move(vres));
}

// ---- the fixture ----

class ViewerTest : public ::testing::Test {
protected:
    // The members are already constructed when this body runs, so the fakes can be handed out
    // here. It must all be in place before a test starts a component that looks these services up.
    ViewerTest() {
        content::ContentServices services;
        services.faceDecoder = &decoder;
        services.persistentDataPath = data.str();
        services.appDataPath = appData.str();
        content::ContentServices::Install(services);
        analytics::SegmentIOMaster::Settings settings;
        settings.apiKey = "test-key";
        analytics::SegmentIOMaster::DefaultSettings() = settings;
        // The factory hands out the same tracker each time, so the events of a test collect in one
        // place. It captures this fixture, and so the destructor has to remove it.
        analytics::Segmentio::Analytics::SetClientFactory(
            [this](const std::string&, const analytics::Segmentio::Options&) { return tracker; });
        collab::VRCollabNetworkManager::DefaultRoomClient() = rooms;
        // These classes keep state between tests in the same process, which would otherwise leak
        // from one test into the next.
        standalone::StandaloneViewUtils::ResetForTests();
        poi::MarkupEvaluator::ResetForTests();
        content::TexUtils::Init();
        // The receiver's answer method registers itself in its own object
        // file; naming the method makes sure that file is linked.
        [[maybe_unused]] volatile auto receiver = &content::FprTexPtrReceiver::OnTexPtrReceived;
    }
    // Runs while the members are still alive. The installed services hold a pointer to the
    // decoder, so they are cleared before it is destroyed.
    ~ViewerTest() override {
        collab::VRCollabNetworkManager::DefaultRoomClient().reset();
        analytics::Segmentio::Analytics::Dispose();
        analytics::Segmentio::Analytics::SetClientFactory(nullptr);
        content::ContentServices::Clear();
    }

    void Frame(double dt = 0.02) {
        // The clock stands still unless moved here, so it has to advance before the step for the
        // frame to see time pass.
        clock.Advance(dt);
        engine.Step();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Frames until `seconds` of game time have passed.
    void RunFor(double seconds, double dt = 0.02) {
        // Adding 0.02 repeatedly can end a hair below the target, and the small allowance in the
        // loop prevents an extra frame for that. A span that is no multiple of dt is overshot:
        // 0.05 seconds takes three frames.
        const double until = engine.frameTime().time + seconds;
        while (engine.frameTime().time + 1e-9 < until) Frame(dt);
    }
    double Now() const { return engine.frameTime().time; }

    // The rig with its anchors and cameras.
    FakeRig& MakeRig() {
        auto& rig = engine.CreateObject("CameraRig").AddComponent<FakeRig>();
        rig.Build(engine);
        return rig;
    }
    // A sky mesh renderer on the eye's layer, as the lobby builds them.
    engine::MeshRenderer& MakeSky(const char* name, int layer) {
        engine::SceneObject& sky = engine.CreateObject(name);
        sky.SetLayer(layer);
        sky.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, 4));
        return sky.AddComponent<engine::MeshRenderer>();
    }
    // A catalogue with a rig, two sky meshes and a recording queue; started.
    viewer::VREMaster& MakeCatalogue(viewer::VreListPtr list) {
        // This object's name must match the one given to the decoder below, which its answers are
        // addressed to.
        engine.CreateObject("FprTexPtrReceiver").AddComponent<content::FprTexPtrReceiver>();
        FakeRig& rig = MakeRig();
        rigHandle = &rig;
        engine::MeshRenderer& lsky = MakeSky("LSky", 2);
        engine::MeshRenderer& rsky = MakeSky("RSky", 3);
        auto& vm = engine.CreateObject("Catalogue").AddComponent<viewer::VREMaster>();
        // All the links are set before the first Frame, since that is when the component's Start
        // runs.
        vm.VR_CameraRig = viewer::Link<viewer::CameraRig>(rig);
        vm.LSkyMesh = &lsky;
        vm.RSkyMesh = &rsky;
        vm.downloadManager = queue;
        vm.vres = std::move(list);
        Frame();  // Start: the tracker, the collaboration client, the queue's events
        // Exists only once Start has run, hence after the frame. A fixed id keeps the recorded
        // events the same from run to run.
        if (auto* t = vm.segmentAnalytics.get()) t->userId = "device-1";
        return vm;
    }
    // Valid only after MakeCatalogue; MakeRig alone does not set the handle.
    FakeRig& rig() { return *rigHandle.get(); }

    // Answers every face request made so far, as the decoder would later.
    void AnswerFaces() {
        // The size is read again on each pass, so requests added while answering are covered too.
        // Those already answered are skipped, which makes repeated calls harmless.
        for (std::size_t i = 0; i < decoder.Requests().size(); ++i) {
            if (decoder.Requests()[i].timesAnswered == 0) decoder.Answer(i);
        }
    }

    testsupport::TempDir data;
    testsupport::TempDir appData;
    // The order of the next three members matters: the engine is built from the clock and the
    // decoder from the engine's inbox. They are destroyed in reverse, users first.
    engine::ManualClock clock;
    engine::Engine engine{clock};
    platform::ScriptedFaceDecoder decoder{engine.inbox(), "FprTexPtrReceiver"};
    std::shared_ptr<RecordingTrackerClient> tracker = std::make_shared<RecordingTrackerClient>();
    // Shared with the catalogue, so the test can complete files and read the log while the
    // component holds the same queue.
    std::shared_ptr<FakeDownloadQueue> queue = std::make_shared<FakeDownloadQueue>();
    std::shared_ptr<testsupport::RecordingRoomClient> rooms = std::make_shared<testsupport::RecordingRoomClient>();
    engine::Handle<FakeRig> rigHandle;
};

}  // namespace viewertest
