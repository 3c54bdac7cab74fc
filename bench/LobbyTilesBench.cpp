// The lobby's carousel at its largest: 12 tiles with the detail panel, the
// tutorial and browser panels, and the gaze moving from tile to tile every
// frame, so each frame casts the pointer ray, moves the hover from one tile
// to the next and refreshes the hovered tile's title, loading line and
// spinner. A steady frame allocates nothing: the run fails when it does.
// Then RefreshButtons loading 12 cached thumbnails, one after the other.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "content/FPRV2.h"
#include "content/SceneGroup.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/PointerInputModule.h"
#include "engine/Transform.h"
#include "platform/ImageEncoder.h"
#include "platform/Services.h"
#include "support/TempDir.h"
#include "ui/LobbyPanels.h"
#include "ui/TileTemplates.h"
#include "ui/VRE_Button.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_TutorialPanels.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace {

// The catalogue entries, the carousel's tiles and the gaze targets share this count. A new value
// must have no factor of 5, or the gaze stride below skips tiles, and above 13 the thumbnail shade
// i * 20 no longer fits a byte.
constexpr int kTiles = 12;

// Builds the whole lobby by hand in its constructor, so a benchmark starts from a scene with its
// tutorial closed and its twelve tiles laid out and stepped once.
struct Lobby {
    Lobby() {
        // The thumbnails are written into this folder further down, so it has to exist first.
        std::filesystem::create_directories(tmp.file("data"));
        platform::Services s;
        s.persistentDataPath = tmp.file("data");
        s.appDataPath = tmp.file("data");
        services = std::make_unique<platform::ScopedServices>(s);
        ui::RegisterTileTemplates(engine);
        engine::SceneObject& cameraObject = engine.CreateObject("UI Camera");
        cameraObject.SetTag("MainCamera");
        camera = &cameraObject.AddComponent<engine::Camera>();
        cameraObject.transform().SetPosition({0.0f, 1.4f, 0.0f});
        engine::SceneObject& es = engine.CreateObject("EventSystem");
        es.AddComponent<engine::EventSystem>();
        es.AddComponent<engine::PointerInputModule>();
        engine::SceneObject& uiRoot = engine.CreateObject("UI");
        engine::SceneObject& scripts = engine.CreateObject(viewer::VR_SceneMaster::kObjectName);
        sceneMaster = &scripts.AddComponent<viewer::VR_SceneMaster>();
        sceneMaster->SetEnabled(false);
        // The state that the panels and tiles read is set by hand here and on the catalogue, with
        // both components disabled.
        sceneMaster->sceneState = device::VRSceneState::VR_LOBBY;
        catalogue = &engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
        catalogue->SetEnabled(false);
        catalogue->vres = std::make_shared<viewer::VreList>();
        catalogue->isDownloading = true;
        sceneMaster->vreMaster = catalogue;
        for (int i = 0; i < kTiles; ++i) {
            auto vre = std::make_shared<content::VRE>();
            vre->slug = "experience-" + std::to_string(i);
            vre->name = "A long experience name number " + std::to_string(i);
            // Even entries count as loaded and odd ones do not, so the carousel holds six tiles of
            // each kind.
            vre->isLoaded = i % 2 == 0;
            auto sg = std::make_shared<content::SceneGroup>();
            sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
            auto fpr = std::make_shared<content::FPRV2>();
            fpr->slug = vre->slug + "-render";
            sg->fprs->push_back(fpr);
            vre->sgs = content::MakeArray<std::shared_ptr<content::SceneGroup>>();
            vre->sgs->push_back(sg);
            catalogue->vres->push_back(vre);
            std::string error;
            // The file is named after the render's slug, not the experience's: entry 3 gives
            // experience-3-render.thumb, with all four channels of each pixel at 60.
            platform::ImageEncoder::WritePng(tmp.file("data/" + fpr->slug + ".thumb"), 320, 200,
                                             std::vector<std::uint8_t>(320 * 200 * 4, static_cast<std::uint8_t>(i * 20)),
                                             error);
        }
        // Names entry 1, one of those not loaded, so the download in progress belongs to a tile in
        // the carousel.
        catalogue->downloadQueueSlug = "experience-1";
        uiRoot.AddComponent<ui::VR_Gui_DetailPanel>();
        auto& menu = engine.CreateObject("Canvas_DragMenu").AddComponent<ui::VR_Gui_GazeToggledDragMenu>();
        ui::BuildTutorialPanels(uiRoot, &menu);
        ui::BuildSceneGroupBrowser(uiRoot, menu.gameObject());
        carousel = &engine.CreateObject("Carousel").AddComponent<ui::VR_Gui_VRESlideshow>();
        Step();
        // A first run opens the tutorial, which keeps the tiles from the pointer.
        if (auto* tutorial = engine.FindObjectOfType<ui::VR_Gui_TutorialPanels>()) tutorial->CloseTutorial(true, false, true);
        carousel->SetButtonsQuantity(kTiles);
        carousel->UpdateButtonsPositions();
        Step();
    }
    void Step() {
        clock.Advance(1.0 / 60.0);
        engine.Step();
    }
    // Valid for 0 to kTiles - 1, and only once the constructor has sized the carousel; neither the
    // index nor the two lookups are checked.
    ui::VRE_Button& Tile(int i) {
        return *carousel->tiles()[static_cast<std::size_t>(i)]->FindChild("Button_Activate")->GetComponent<ui::VRE_Button>();
    }

    // Members are destroyed in reverse order, so the engine goes first, then the clock it refers
    // to, then the services, and last the folder their paths point into.
    testsupport::TempDir tmp;
    std::unique_ptr<platform::ScopedServices> services;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::Camera* camera = nullptr;
    viewer::VR_SceneMaster* sceneMaster = nullptr;
    viewer::VREMaster* catalogue = nullptr;
    ui::VR_Gui_VRESlideshow* carousel = nullptr;
};

void BM_LobbyFrameWith12Tiles(benchmark::State& state) {
    Lobby lobby;
    std::vector<engine::Vector3> targets;
    for (int i = 0; i < kTiles; ++i) targets.push_back(lobby.carousel->tiles()[static_cast<std::size_t>(i)]->transform().position());
    // Looked up once, so that the search for each button stays out of the counted frames.
    std::vector<ui::VRE_Button*> tiles;
    for (int i = 0; i < kTiles; ++i) tiles.push_back(&lobby.Tile(i));
    std::size_t next = 0;
    int hovered = 0;
    auto frame = [&] {
        lobby.camera->transform().LookAt(targets[next]);
        // 5 and 12 share no factor, so the gaze goes 0, 5, 10, 3, 8, 1, 6, 11, 4, 9, 2, 7 and back
        // to 0: twelve frames reach every tile, and no two frames in a row aim at the same one.
        next = (next + 5) % targets.size();
        lobby.Step();
        for (ui::VRE_Button* tile : tiles) hovered += tile->isActive ? 1 : 0;
    };
    for (int i = 0; i < kTiles * 6; ++i) frame();  // warm: every buffer at its size
    // Hovers from the 72 warm-up frames must not count towards the average or satisfy the check
    // below.
    hovered = 0;
    std::int64_t allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        // The count is read right around the frame, which leaves out anything the benchmark loop
        // itself allocates.
        const std::int64_t before = benchalloc::count.load();
        frame();
        allocations += benchalloc::count.load() - before;
        ++frames;
    }
    const double perFrame = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = benchmark::Counter(perFrame);
    state.counters["hovered_per_frame"] = benchmark::Counter(static_cast<double>(hovered) / static_cast<double>(frames));
    // Without a hover the tile refresh would not have been exercised, and a count of zero
    // allocations would prove little.
    if (hovered == 0) state.SkipWithError("the gaze never reached a tile");
    if (allocations != 0) state.SkipWithError("a steady lobby frame allocated");
}
BENCHMARK(BM_LobbyFrameWith12Tiles);

void BM_RefreshButtonsWith12CachedThumbnails(benchmark::State& state) {
    Lobby lobby;
    int loaded = 0;
    for (auto _ : state) {
        // Cleared on every pass, so a flag found set afterwards comes from this refresh and not an
        // earlier one.
        for (const auto& vre : *lobby.catalogue->vres) vre->thumbLoaded = false;
        lobby.carousel->RefreshButtons();
        // Read with no engine step in between, so a thumbnail counts only if it has loaded by the
        // time RefreshButtons returns.
        for (const auto& vre : *lobby.catalogue->vres) loaded += vre->thumbLoaded ? 1 : 0;
    }
    // Every pass must load all twelve: 50 iterations need a total of 600.
    if (loaded != kTiles * static_cast<int>(state.iterations())) state.SkipWithError("a thumbnail did not load");
    state.counters["thumbnails"] = kTiles;
}
BENCHMARK(BM_RefreshButtonsWith12CachedThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
