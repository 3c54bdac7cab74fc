// The render presentation of the catalogue:
//  - RenderLoadsKeepMaterialsAndTextures: 100 render loads in a row with a
//    decoder that answers at once; the counters report how many materials
//    and textures more are alive after them than after the first, and any
//    more fails the run.
//  - RequestToLoaded: wall time from a render request to HasLoaded with real
//    decoding of twelve 1536 x 1536 JPEG faces on the decoder's workers; the
//    fixed fade times are set to 0, so what is measured is the load itself.
//  - RequestToFirstFrameDrawn: what a user waits for, from the request to
//    the end of the first frame the headless GL renderer drew with all twelve
//    new faces on the GPU (their upload included).
// Each load must end with the twelve faces of the new render on the skies;
// an undecodable face would leave one empty and fail the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "content/ContentServices.h"
#include "content/FPRV2.h"
#include "content/FprTexPtrReceiver.h"
#include "content/TexUtils.h"
#include "content/VRE.h"
#include <GLES3/gl3.h>

#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Material.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "platform/FaceDecoderPool.h"
#include "platform/ImageEncoder.h"
#include "platform/ScriptedFaceDecoder.h"
#include "render/GlRenderer.h"
#include "render/SceneRenderer.h"
#include "viewer/CameraRig.h"
#include "viewer/SkyMeshGeometry.h"
#include "viewer/VREMaster.h"

#include "CheckedReporter.h"

namespace {

constexpr int kFaceSide = 1536;
constexpr int kFrameBound = 5000;  // frames a load may take before it counts as stuck

// A rig with its objects and nothing else: fades and recentres do nothing.
class BenchRig : public engine::Component, public viewer::CameraRig {
public:
    void Build(engine::Engine& e) {
        root = &gameObject();
        head = &e.CreateObject("Head", root);
        left = &e.CreateObject("Left", head);
        right = &e.CreateObject("Right", head);
        // The eyes as the scene renderer draws them: each sees its own sky.
        const std::uint32_t world = engine::Layers::Everything & ~engine::Layers::MaskOf(engine::Layers::UI);
        auto& l = left->AddComponent<engine::Camera>();
        l.stereoEye = engine::CameraEye::Left;
        l.cullingMask = world & ~engine::Layers::MaskOf(engine::Layers::RSky);
        auto& r = right->AddComponent<engine::Camera>();
        r.stereoEye = engine::CameraEye::Right;
        r.cullingMask = world & ~engine::Layers::MaskOf(engine::Layers::LSky);
    }
    engine::Transform* prefabTransform() override { return &root->transform(); }
    engine::Transform* headPose() override { return &head->transform(); }
    engine::Quaternion headPoseOrientation() const override { return head->transform().rotation(); }
    engine::Quaternion headPoseInitialOrientation() const override { return engine::Quat::Identity(); }
    engine::Transform* leftEyeAnchor() override { return &left->transform(); }
    engine::Transform* rightEyeAnchor() override { return &right->transform(); }
    engine::Transform* centerEyeAnchor() override { return &head->transform(); }
    engine::Camera* UI_Camera() override { return nullptr; }
    void Recenter() override {}
    void ScreenFade(float, viewer::ScreenFadeMode, bool) override {}
    viewer::DeviceOrientation deviceOrientation() const override { return viewer::DeviceOrientation::LandscapeLeft; }

private:
    engine::SceneObject* root = nullptr;
    engine::SceneObject* head = nullptr;
    engine::SceneObject* left = nullptr;
    engine::SceneObject* right = nullptr;
};

// A data folder with the twelve faces of each render, written once.
class Folder {
public:
    explicit Folder(int renders, int side) {
        path_ = std::filesystem::temp_directory_path() / ("zirko-viewer-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
        std::mt19937 noise(11);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * side * 4);
        for (int f = 0; f < 12; ++f) {
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * side + x) * 4];
                    const auto n = static_cast<int>(noise() % 24);
                    p[0] = static_cast<std::uint8_t>((x / 6 + f * 20 + n) & 0xFF);
                    p[1] = static_cast<std::uint8_t>((y / 6 + n) & 0xFF);
                    p[2] = static_cast<std::uint8_t>(((x + y) / 12 + n) & 0xFF);
                    p[3] = 255;
                }
            }
            std::string error;
            std::vector<std::uint8_t> bytes;
            auto encoded = platform::ImageEncoder::EncodeJpeg(side, side, px, 90, error);
            if (!encoded) {
                std::fprintf(stderr, "cannot encode a face: %s\n", error.c_str());
                std::abort();
            }
            for (int r = 0; r < renders; ++r) {
                const std::string name =
                    "r" + std::to_string(r) + content::FPRV2::kFaceSuffixes[static_cast<std::size_t>(f)];
                FILE* out = std::fopen((path_ / name).c_str(), "wb");
                if (!out) std::abort();
                std::fwrite(encoded->data(), 1, encoded->size(), out);
                std::fclose(out);
            }
        }
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// An experience of one group with `renders` cube renders "r0", "r1", ...
std::shared_ptr<content::VRE> Experience(int renders) {
    auto vre = std::make_shared<content::VRE>();
    vre->slug = "bench";
    vre->status = std::string("published");
    auto sg = std::make_shared<content::SceneGroup>();
    sg->slug = "g";
    sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    for (int r = 0; r < renders; ++r) {
        auto fpr = std::make_shared<content::FPRV2>();
        fpr->slug = "r" + std::to_string(r);
        sg->fprs->push_back(fpr);
    }
    vre->sgs->push_back(sg);
    return vre;
}

struct Viewer {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    viewer::VREMaster* vm = nullptr;

    void Build(std::shared_ptr<content::VRE> vre) {
        [[maybe_unused]] volatile auto receiver = &content::FprTexPtrReceiver::OnTexPtrReceived;
        engine.CreateObject("FprTexPtrReceiver").AddComponent<content::FprTexPtrReceiver>();
        auto& rig = engine.CreateObject("Rig").AddComponent<BenchRig>();
        rig.Build(engine);
        auto sky = [&](const char* name, int layer) -> engine::MeshRenderer& {
            engine::SceneObject& o = engine.CreateObject(name);
            o.SetLayer(layer);
            o.transform().SetLocalScale(engine::Vector3(900.0f));
            o.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, 32));
            return o.AddComponent<engine::MeshRenderer>();
        };
        engine::MeshRenderer& left = sky("LSky", engine::Layers::LSky);
        engine::MeshRenderer& right = sky("RSky", engine::Layers::RSky);
        vm = &engine.CreateObject("Catalogue").AddComponent<viewer::VREMaster>();
        vm->VR_CameraRig = viewer::Link<viewer::CameraRig>(rig);
        vm->LSkyMesh = &left;
        vm->RSkyMesh = &right;
        vm->fadeInTime = 0.0f;
        vm->fadeOutTime = 0.0f;
        vm->vres = std::make_shared<viewer::VreList>(viewer::VreList{std::move(vre)});
        Frame();
    }
    void Frame() {
        clock.Advance(0.02);
        engine.Step();
    }
    // The sky faces now shown that are textures of `side` pixels, of twelve.
    int FacesOfSide(int side) const {
        int n = 0;
        for (const engine::MeshRenderer* sky : {vm->LSkyMesh.get(), vm->RSkyMesh.get()}) {
            for (const auto& m : sky->sharedMaterials) {
                const auto t = m ? m->mainTexture() : nullptr;
                if (t && t->width() == side && t->height() == side) ++n;
            }
        }
        return n;
    }
    // The face textures now shown.
    std::vector<const engine::Texture*> Shown() const {
        std::vector<const engine::Texture*> out;
        for (const engine::MeshRenderer* sky : {vm->LSkyMesh.get(), vm->RSkyMesh.get()}) {
            for (const auto& m : sky->sharedMaterials) out.push_back(m ? m->mainTexture().get() : nullptr);
        }
        return out;
    }
    // Whether every face shown is on the GPU as it is now.
    bool FacesUploaded() const {
        for (const engine::MeshRenderer* sky : {vm->LSkyMesh.get(), vm->RSkyMesh.get()}) {
            for (const auto& m : sky->sharedMaterials) {
                const auto t = m ? m->mainTexture() : nullptr;
                if (!t || t->gpuHandle() == 0 || t->uploadedRevision() != t->revision()) return false;
            }
        }
        return true;
    }
};

// Ends the run unless the last load put twelve faces of `side` pixels on the skies.
bool CheckFaces(benchmark::State& state, const Viewer& v, int side) {
    const int faces = v.FacesOfSide(side);
    if (faces == 12) return true;
    state.SkipWithError(("the skies show " + std::to_string(faces) + " of the twelve faces").c_str());
    return false;
}

void RenderLoadsKeepMaterialsAndTextures(benchmark::State& state) {
    Folder folder(1, 4);
    Viewer v;
    platform::ScriptedFaceDecoder decoder(v.engine.inbox(), "FprTexPtrReceiver");
    content::ScopedContentServices services(platform::Services{.faceDecoder = &decoder, .persistentDataPath = folder.str(), .appDataPath = folder.str()});
    content::TexUtils::Init();
    v.Build(Experience(2));
    auto loadOnce = [&] {
        v.vm->LoadNextCubemap(false);
        for (int i = 0; i < 10 && !v.vm->HasLoaded(); ++i) {
            v.Frame();
            for (std::size_t r = 0; r < decoder.Requests().size(); ++r) {
                if (decoder.Requests()[r].timesAnswered == 0) decoder.Answer(r);
            }
        }
        decoder.ClearRequests();
        if (!v.vm->HasLoaded()) {
            state.SkipWithError("a load did not complete");
            return false;
        }
        return CheckFaces(state, v, 2);  // the scripted decoder answers 2 x 2 faces
    };
    if (!loadOnce()) return;
    const auto materials = engine::Material::LiveCount();
    const auto textures = engine::Texture::LiveCount();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            if (!loadOnce()) break;
        }
    }
    const auto extraMaterials = engine::Material::LiveCount() - materials;
    const auto extraTextures = engine::Texture::LiveCount() - textures;
    state.counters["extra_materials"] = static_cast<double>(extraMaterials);
    state.counters["extra_textures"] = static_cast<double>(extraTextures);
    if (extraMaterials != 0) state.SkipWithError("render loads leave materials behind");
    if (extraTextures != 0) state.SkipWithError("render loads leave textures behind");
}
BENCHMARK(RenderLoadsKeepMaterialsAndTextures)->Unit(benchmark::kMillisecond)->Iterations(3);

void RequestToLoaded(benchmark::State& state) {
    Folder folder(2, kFaceSide);
    Viewer v;
    platform::FaceDecoderPool decoder(v.engine.inbox(), "FprTexPtrReceiver");
    content::ScopedContentServices services(platform::Services{.faceDecoder = &decoder, .persistentDataPath = folder.str(), .appDataPath = folder.str()});
    content::TexUtils::Init();
    v.Build(Experience(2));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        v.vm->LoadNextCubemap(false);
        for (int frame = 0; frame < kFrameBound && !v.vm->HasLoaded(); ++frame) {
            v.Frame();
            decoder.WaitUntilIdle(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!v.vm->HasLoaded()) {
            state.SkipWithError("a load did not complete");
            break;
        }
        if (!CheckFaces(state, v, kFaceSide)) break;
    }
    decoder.Stop();
}
BENCHMARK(RequestToLoaded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void RequestToFirstFrameDrawn(benchmark::State& state) {
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{1024, 1024}, {1920, 1080}, 40, 40}, error);
    if (!renderer) {
        benchsupport::Unavailable(state, "no headless GL: " + error);
        return;
    }
    Folder folder(2, kFaceSide);
    Viewer v;
    platform::FaceDecoderPool decoder(v.engine.inbox(), "FprTexPtrReceiver");
    content::ScopedContentServices services(platform::Services{.faceDecoder = &decoder, .persistentDataPath = folder.str(), .appDataPath = folder.str()});
    content::TexUtils::Init();
    render::SceneRenderer drawer(v.engine, *renderer, nullptr, render::SceneRenderer::Options{false});
    v.Build(Experience(2));
    for (auto _ : state) {
        const std::vector<const engine::Texture*> before = v.Shown();
        auto replaced = [&] {
            for (const engine::Texture* t : v.Shown()) {
                if (std::find(before.begin(), before.end(), t) != before.end()) return false;
            }
            return true;
        };
        const auto start = std::chrono::steady_clock::now();
        v.vm->LoadNextCubemap(false);
        // Each frame draws; the first one after which the new faces are all
        // on the GPU is the first one that showed them.
        bool drawn = false;
        for (int frame = 0; frame < kFrameBound && !drawn; ++frame) {
            v.Frame();
            drawn = v.vm->HasLoaded() && v.FacesOfSide(kFaceSide) == 12 && replaced() && v.FacesUploaded();
            if (!drawn) decoder.WaitUntilIdle(std::chrono::milliseconds(1));
        }
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!drawn) {
            state.SkipWithError("no frame was drawn with the new render's faces");
            break;
        }
        if (!CheckFaces(state, v, kFaceSide)) break;
    }
    decoder.Stop();
}
BENCHMARK(RequestToFirstFrameDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
