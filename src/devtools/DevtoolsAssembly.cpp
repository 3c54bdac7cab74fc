/*
 * Builds developer tools chosen by name. AssembleDevtools leaves the options with a component on a
 * kept object; when a scene has loaded, that component passes each name to BuildDevtool and
 * destroys its own object. BuildDevtool creates the tool's components and wires them to settings,
 * the main camera and renderers found by name, which is why it waits for a scene.
 * DevtoolsSettings::From fills the settings from a text lookup beforehand.
 */
#include "devtools/DevtoolsAssembly.h"

#include <algorithm>
#include <charconv>

#include "devtools/ColorHSV.h"
#include "devtools/DebugViews.h"
#include "devtools/FrustumViewer.h"
#include "devtools/LineRendererMesh.h"
#include "devtools/NavPointEvaluator.h"
#include "devtools/NavPointIndicator.h"
#include "devtools/NavPointTemplates.h"
#include "devtools/SampleDownloads.h"
#include "devtools/TestHarnesses.h"
#include "devtools/TestInternetConnectivity.h"
#include "devtools/TestNetworkManager.h"
#include "devtools/debugLoadTexPtr.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "platform/AudioSource.h"
#include "platform/VideoPlayer.h"

namespace devtools {

namespace {

// Must match the branches of BuildDevtool: a name added only here passes IsDevtoolName, yet
// BuildDevtool returns false for it and builds nothing.
const std::vector<std::string> kNames = {
    "connectivity", "rooms",     "download",  "video",        "render-demo",   "thumbnails",  "navpoints",
    "laser",        "transforms", "mirror-sky", "frustum",    "look-at",       "hmd-angles",  "native-faces",
    "random-colour", "probability", "harness", "version-post", "plugin",       "marker-line", "device-report"};

// Kept until the first scene has loaded, then builds and goes.
class DevtoolsAssembler : public engine::Component {
public:
    std::string TypeName() const override { return "DevtoolsAssembler"; }
    DevtoolsAssemblyOptions options;

protected:
    void OnSceneLoaded(int) override {
        // The flag is set before building, so a further scene load that arrives before the object
        // is gone cannot build the tools twice.
        if (built_) return;
        built_ = true;
        // The result is not looked at: an unknown name builds nothing and the remaining names
        // still get their turn.
        for (const std::string& name : options.names) BuildDevtool(engine(), name, options);
        // The tools sit on other objects, so removing this one leaves them in place.
        engine().Destroy(gameObject());
    }

private:
    bool built_ = false;
};

// Null when the object is absent or has no renderer. Callers must cope with both, since the skies
// depend on the loaded scene.
engine::MeshRenderer* RendererNamed(engine::Engine& engine, const char* name) {
    engine::SceneObject* o = engine.Find(name);
    return o ? o->GetComponent<engine::MeshRenderer>() : nullptr;
}

engine::MaterialPtr SolidSky(const engine::Color& c) {
    // Clamped first, because a float outside the byte's range must not reach the cast. Adding 0.5
    // rounds to the nearest step: 0.5 gives 127.5, then 128.
    auto to8 = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // One opaque pixel is enough for a plain colour; the alpha of c is not used.
    auto texture = std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{to8(c.r), to8(c.g), to8(c.b), 255});
    auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
    m->SetMainTexture(texture);
    return m;
}

engine::MeshPtr Cube() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "DevtoolsCube";
    std::vector<engine::Vector3> v;
    std::vector<std::uint32_t> t;
    const engine::Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& normal : n) {
        // The helper axis a must not be parallel to the normal, or the cross product would be
        // zero. Faces along y therefore take x, the others take y.
        engine::Vector3 a = std::fabs(normal.y) > 0.5f ? engine::Vector3(1, 0, 0) : engine::Vector3(0, 1, 0);
        engine::Vector3 b = glm::cross(normal, a);
        const auto base = static_cast<std::uint32_t>(v.size());
        for (auto [s, r] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
            // Halving puts the corners at ±0.5, a cube of edge 1 around the origin. For normal (1,
            // 0, 0), a is y and b is z, so the first corner is (0.5, −0.5, −0.5).
            v.push_back((normal + a * s + b * r) * 0.5f);
        }
        // Each face is listed in both windings, two triangles each way, so it shows from either
        // side. With four vertices of its own per face, the mesh has 24 vertices and 72 indices.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) t.push_back(base + i);
    }
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(t), 0);
    return mesh;
}

engine::SceneObject& ToolObject(engine::Engine& engine, const std::string& name) {
    return engine.CreateObject("Devtools." + name);
}

}  // namespace

DevtoolsSettings DevtoolsSettings::From(const std::function<std::string(const std::string&)>& lookup) {
    DevtoolsSettings s;
    s.probePage = lookup("devtools_probe_page");
    s.pingAddress = lookup("devtools_ping_address");
    const std::string port = lookup("devtools_ping_port");
    int value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text must be a number from 1 to 65535. An empty text, "80a", " 80" or "70000"
    // leaves the default port, since from_chars skips no spaces and must end at the last
    // character.
    if (ec == std::errc() && end == port.data() + port.size() && value > 0 && value < 65536) s.pingPort = value;
    s.filesBase = lookup("devtools_files_base");
    s.harnessUrl = lookup("devtools_harness_url");
    s.postAddress = lookup("devtools_post_address");
    s.postToken = lookup("devtools_post_token");
    s.longCode = lookup("devtools_long_code");
    s.pluginClass = lookup("devtools_plugin_class");
    // An empty region keeps the default, whereas the other texts are stored as they come, even
    // when empty.
    if (std::string region = lookup("devtools_room_region"); !region.empty()) s.roomRegion = region;
    return s;
}

const std::vector<std::string>& DevtoolNames() { return kNames; }

bool IsDevtoolName(const std::string& name) { return std::find(kNames.begin(), kNames.end(), name) != kNames.end(); }

void AssembleDevtools(engine::Engine& engine, DevtoolsAssemblyOptions options) {
    // With nothing chosen, no kept object is left waiting.
    if (options.names.empty()) return;
    auto& object = engine.CreateObject("Devtools");
    engine.DontDestroyOnLoad(object);
    // The options arrive after the component is added, which is in time because they are only read
    // on a scene load. Called after a scene is already up, this waits for the next one.
    object.AddComponent<DevtoolsAssembler>().options = std::move(options);
}

bool BuildDevtool(engine::Engine& engine, const std::string& name, const DevtoolsAssemblyOptions& options) {
    const DevtoolsSettings& s = options.settings;
    // May be null; the branches that use it check first.
    engine::Camera* mainCamera = engine::Camera::main(engine);
    if (name == "connectivity") {
        auto& probes = ToolObject(engine, name).AddComponent<TestInternetConnectivity>();
        probes.probePage = s.probePage;
        probes.pingTarget.address = s.pingAddress;
        probes.pingTarget.port = s.pingPort;
    } else if (name == "rooms") {
        auto& o = ToolObject(engine, name);
        auto& client = o.AddComponent<TestNetworkManager>();
        client.rooms = options.rooms;
        client.region = s.roomRegion;
        // Without a main camera the tool follows its own object, so there is still something to
        // track.
        client.trackedObject = mainCamera ? &mainCamera->gameObject() : &o;
    } else if (name == "download") {
        ToolObject(engine, name).AddComponent<TestDownloadManager>().path = s.filesBase;
    } else if (name == "video") {
        auto& o = ToolObject(engine, name);
        o.AddComponent<platform::VideoPlayer>();
        o.AddComponent<platform::AudioSource>();
        o.AddComponent<TestBundledVideoPlayer>();
    } else if (name == "render-demo") {
        auto& o = ToolObject(engine, name);
        auto& shown = engine.CreateObject("hs1", &o);
        shown.transform().SetPosition({0.0f, 1.4f, 3.0f});
        shown.transform().SetLocalScale(engine::Vector3(0.3f));
        shown.AddComponent<engine::MeshFilter>(Cube());
        shown.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Color"));
        shown.SetActive(false);
        o.AddComponent<DemoAudspots>().hs1 = &shown;
    } else if (name == "thumbnails") {
        ToolObject(engine, name).AddComponent<DelayedSequentialLoad>().path = s.filesBase;
    } else if (name == "navpoints") {
        // The templates are registered before the evaluator is given the name of one.
        RegisterNavPointTemplates(engine);
        auto& nav = ToolObject(engine, name).AddComponent<NavPointEvaluator>();
        nav.markerTemplate = kNavPointMarkerTemplate;
        nav.LSkybox = RendererNamed(engine, "LSkyMesh");
        nav.RSkybox = RendererNamed(engine, "RSkyMesh");
        for (int i = 0; i < 4; ++i) {
            // Hues 0, 90, 180 and 270 make four skies that are easy to tell apart. For i = 1 the
            // colour is (0.56, 0.8, 0.32), stored by SolidSky as the bytes 143, 204 and 82.
            const engine::Color c = ColorHSV(90.0f * static_cast<float>(i), 0.6f, 0.8f).ToColor();
            // Both lists get the same colour at the same index, so left and right match, though
            // each has its own material.
            nav.debugCubemapsL.push_back(SolidSky(c));
            nav.debugCubemapsR.push_back(SolidSky(c));
        }
    } else if (name == "laser") {
        auto& o = ToolObject(engine, name);
        auto& line = o.AddComponent<LineRendererMesh>();
        line.startColor = line.endColor = {1.0f, 0.2f, 0.2f, 1.0f};
        auto& laser = o.AddComponent<DebugLaserRay>();
        laser.lr = &line;
        // If no wrapper is found, the handle is empty and the ray's Update leaves the line alone.
        laser.VR_CameraRig = engine.FindObjectOfType<device::VR_SDKWrapper>();
    } else if (name == "transforms") {
        // No label is given, so the log lines take the name of the tool's object.
        ToolObject(engine, name).AddComponent<DebugTransform>();
    } else if (name == "mirror-sky") {
        if (auto* right = RendererNamed(engine, "RSkyMesh")) {
            // The component must sit on the right sky itself, because it takes the renderer of its
            // own object as the one to overwrite. The left sky is only read.
            right->gameObject().AddComponent<Debug_MirrorSkybox>().otherSkybox = RendererNamed(engine, "LSkyMesh");
        }
    } else if (name == "frustum") {
        auto& viewer = ToolObject(engine, name).AddComponent<FrustumViewer>();
        viewer.drawDebug = true;
        viewer.drawRuntime = true;
    } else if (name == "look-at") {
        auto& o = ToolObject(engine, name);
        // The place has to be set before the first frame, when LookAt turns the cube once from
        // where it then stands.
        o.transform().SetPosition({0.0f, 1.4f, 2.5f});
        o.transform().SetLocalScale(engine::Vector3(0.25f));
        o.AddComponent<engine::MeshFilter>(Cube());
        o.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Color"));
        o.AddComponent<LookAt>();
    } else if (name == "hmd-angles") {
        auto& hmd = ToolObject(engine, name).AddComponent<testhmdpresent>();
        // Without a camera the handle stays empty and both read-outs keep their zeros.
        if (mainCamera) hmd.cameraTrans = &mainCamera->gameObject();
    } else if (name == "native-faces") {
        auto& faces = ToolObject(engine, name).AddComponent<debugLoadTexPtr>();
        faces.LSkyMesh = RendererNamed(engine, "LSkyMesh");
        faces.RSkyMesh = RendererNamed(engine, "RSkyMesh");
    } else if (name == "random-colour") {
        auto& o = ToolObject(engine, name);
        o.transform().SetPosition({0.6f, 1.4f, 2.5f});
        o.transform().SetLocalScale(engine::Vector3(0.25f));
        o.AddComponent<engine::MeshFilter>(Cube());
        // RandomMatCol recolours the renderer on its own object, so the cube needs this material
        // to show anything.
        o.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Color"));
        o.AddComponent<RandomMatCol>();
    } else if (name == "probability") {
        // The defaults stay as they are, one marked item in two and a single draw, so prob reads
        // 0.5.
        ToolObject(engine, name).AddComponent<deletemecalc>();
    } else if (name == "harness") {
        ToolObject(engine, name).AddComponent<UI_TestHarness_WM>().url = s.harnessUrl;
    } else if (name == "version-post") {
        auto& post = ToolObject(engine, name).AddComponent<testpostdatasc>();
        post.address = s.postAddress;
        post.auth_token = s.postToken;
        post.longCode = s.longCode;
    } else if (name == "plugin") {
        ToolObject(engine, name).AddComponent<ang>().pluginClass = s.pluginClass;
    } else if (name == "marker-line") {
        ToolObject(engine, name).AddComponent<crashtest>();
    } else if (name == "device-report") {
        ToolObject(engine, name).AddComponent<DeviceReport>();
    } else {
        // Only a name without a branch ends here. A known name returns true even if the scene
        // lacked what the tool looks for, as with "mirror-sky" and no right sky.
        return false;
    }
    return true;
}

}  // namespace devtools
