// The device document of a bound check: its parse on the worker thread (the
// text into a document, and the experiences into records) and its apply on
// the main thread (the merge and the scalar keys), with 1, 10 and 100
// experiences of 20 renders each (4 scene groups of 5). The apply runs as the
// app runs it: with the preferences store (its SQLite write of the dirty
// seed) and the cache index (its deletion queue, written whole to its file)
// on a temporary data folder. It must fit in one 60 Hz frame (16.7 ms) at
// 100 experiences: "Apply/Same" is the usual bound check (the list comes
// again and every stored experience is kept), "Apply/New" the first one, and
// "Apply/Replaced" a list of other experiences, whose files all go to the
// deletion queue.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "SignedUrl.h"
#include "binding/BindingDeviceIdentifier.h"
#include "binding/ICacheIndex.h"
#include "binding/SeamLocator.h"
#include "content/ContentServices.h"
#include "content/FPRCacheManager.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/JsonText.h"
#include "platform/PreferencesStore.h"
#include "support/TempDir.h"

namespace {

using benchdata::SignedUrl;
using binding::Json;

Json Render(const std::string& slug) {
    Json render = {{"slug", slug},
                   {"name", slug},
                   {"thumbnail", SignedUrl(slug + "/thumb.jpg")},
                   {"created", "2024-01-01T00:00:00Z"},
                   {"modified", "2024-01-02T00:00:00Z"},
                   {"asset_version", 2},
                   {"starting_direction_yaw", 90},
                   {"fpr_adjacency_data", Json::array({{{"id", "g0"}, {"x", 1}, {"y", 2}, {"z", 3}, {"label_output", "Next"}}})}};
    Json ziview = Json::object();
    for (const char* eye : {"left_eye", "right_eye"}) {
        Json faces = Json::object();
        for (const char* face : {"right", "left", "top", "bottom", "front", "back"}) {
            faces[face] = {{"signed_url", SignedUrl(slug + "/" + eye + "/" + face + ".jpg")}};
        }
        ziview[eye] = faces;
    }
    render["ziview"] = ziview;
    return render;
}

Json Experience(int index, const std::string& prefix = "vre-") {
    const std::string slug = prefix + std::to_string(index);
    Json groups = Json::array();
    for (int g = 0; g < 4; ++g) {
        Json renders = Json::array();
        for (int r = 0; r < 5; ++r) renders.push_back(Render(slug + "-" + std::to_string(g) + "-" + std::to_string(r)));
        groups.push_back({{"slug", slug + "-g" + std::to_string(g)}, {"name", "Group"}, {"fprs", renders}});
    }
    return {{"slug", slug},
            {"name", "Experience " + std::to_string(index)},
            {"status", "published"},
            {"created", "2024-01-01T00:00:00Z"},
            {"modified", "2024-01-02T00:00:00Z"},
            {"company", {{"slug", "co"}, {"name", "Co"}, {"modified", "2024-01-01T00:00:00Z"}, {"vre_opening_logo", SignedUrl("logo.png")}}},
            {"groups", groups}};
}

std::string DeviceDocument(int experiences, const std::string& prefix = "vre-") {
    Json vres = Json::array();
    for (int i = 0; i < experiences; ++i) vres.push_back(Experience(i, prefix));
    Json doc = {{"slug", "dev-bench"},
                {"code", "0123456789abcdef0123456789abcdef"},
                {"name", "Bench"},
                {"model", "Model"},
                {"owner", "owner@example.com"},
                {"auth_token", "token"},
                {"livestream_session", nullptr},
                {"low_battery_threshold", 0.2},
                {"vres", vres}};
    return doc.dump();
}

// What the worker does with the text.
void Parse(benchmark::State& state) {
    const std::string text = DeviceDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = binding::BindingDeviceIdentifier::ParseDocument(text);
        auto received = binding::ReceivedExperiences::From((*doc)["vres"]);
        benchmark::DoNotOptimize(received);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// The app's cache index, counting the experiences sent to its deletion queue.
class CountingCacheIndex final : public binding::ICacheIndex {
public:
    explicit CountingCacheIndex(std::shared_ptr<binding::ICacheIndex> index) : index_(std::move(index)) {}
    void ForceDelete(const std::string& filename) override { index_->ForceDelete(filename); }
    void EnqueueSG2Delete(const content::SceneGroup& sg, const binding::VreList& keep) override {
        index_->EnqueueSG2Delete(sg, keep);
    }
    void EnqueueVRE2Delete(const content::VRE& vre, const binding::VreList& keep, bool deleteLogoNow) override {
        ++queuedExperiences;
        index_->EnqueueVRE2Delete(vre, keep, deleteLogoNow);
    }
    void EnqueueVRES2Delete(const binding::VreList& vres) override { index_->EnqueueVRES2Delete(vres); }
    void BeginBatch() override { index_->BeginBatch(); }
    void EndBatch() override { index_->EndBatch(); }
    std::int64_t queuedExperiences = 0;

private:
    std::shared_ptr<binding::ICacheIndex> index_;
};

// What the apply reaches in the app: an engine for the cache index's scene
// object, the data folder, the preferences store in it, and the cache index.
struct AppStorage {
    testsupport::TempDir folder;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    std::unique_ptr<platform::PreferencesStore> prefs;
    std::optional<content::ScopedContentServices> services;
    binding::ApplyContext context;
    std::shared_ptr<CountingCacheIndex> cache;
    std::string error;

    AppStorage() {
        prefs = platform::PreferencesStore::Open(folder.file("prefs.db"), error);
        if (!prefs) return;
        services.emplace(platform::Services{.preferences = prefs.get(), .persistentDataPath = folder.str(), .appDataPath = folder.str()});
        context.preferences = prefs.get();
        cache = std::make_shared<CountingCacheIndex>(binding::SeamLocator::CacheIndex());
        context.cache = cache;
        content::FPRCacheManager::instance();  // made once, as at the app's start
    }
};

enum class Round { Same, New, Replaced };

// What the main thread does with what the worker made. Each round gets
// records of its own, as each parse makes them.
void Apply(benchmark::State& state, Round round) {
    const int count = static_cast<int>(state.range(0));
    AppStorage storage;
    if (!storage.prefs) {
        state.SkipWithError(("the preferences store did not open: " + storage.error).c_str());
        return;
    }
    const auto doc = binding::BindingDeviceIdentifier::ParseDocument(DeviceDocument(count));
    // Only a replacing round receives another list.
    const auto other = binding::BindingDeviceIdentifier::ParseDocument(
        round == Round::Replaced ? DeviceDocument(count, "other-") : std::string("{}"));
    auto record = std::make_shared<binding::BindingDeviceIdentifier>();
    record->ParseRawJSONCallback(&*doc, storage.context);
    bool allApplied = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (round == Round::New) record = std::make_shared<binding::BindingDeviceIdentifier>();
        if (round == Round::Replaced) {
            record = std::make_shared<binding::BindingDeviceIdentifier>();
            auto stored = binding::ReceivedExperiences::From((*doc)["vres"]);
            allApplied &= record->ParseRawJSONCallback(&*doc, &stored, storage.context);
        }
        const Json& received = round == Round::Replaced ? *other : *doc;
        auto experiences = binding::ReceivedExperiences::From(received["vres"]);
        const std::int64_t queued = storage.cache->queuedExperiences;
        state.ResumeTiming();
        allApplied &= record->ParseRawJSONCallback(&received, &experiences, storage.context);
        state.PauseTiming();
        if (!record->vres || record->vres->size() != static_cast<std::size_t>(count)) allApplied = false;
        const std::int64_t expected = round == Round::Replaced ? count : 0;
        if (storage.cache->queuedExperiences - queued != expected) {
            state.SkipWithError("the deletion queue did not get exactly the experiences that went");
            break;
        }
        state.ResumeTiming();
    }
    if (!allApplied) state.SkipWithError("an apply failed or left another list");
    if (storage.prefs->GetInt(binding::BindingDeviceIdentifier::kFirstLaunchKey, 1) != 0) {
        state.SkipWithError("the apply did not write the preferences store");
    }
}

void ApplySame(benchmark::State& state) { Apply(state, Round::Same); }
void ApplyNew(benchmark::State& state) { Apply(state, Round::New); }
void ApplyReplaced(benchmark::State& state) { Apply(state, Round::Replaced); }

}  // namespace

BENCHMARK(Parse)->Name("Parse")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
// A round's records are built untimed; a fixed count keeps that bounded.
BENCHMARK(ApplySame)->Name("Apply/Same")->Arg(1)->Arg(10)->Arg(100)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyNew)->Name("Apply/New")->Arg(1)->Arg(10)->Arg(100)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyReplaced)->Name("Apply/Replaced")->Arg(1)->Arg(10)->Iterations(30)->Unit(benchmark::kMillisecond);
// Each round of 100 parses two lists untimed, which the address sanitizer
// makes the bulk of the run: there, fewer rounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kReplacedRounds100 = 3;
#else
constexpr int kReplacedRounds100 = 30;
#endif
BENCHMARK(ApplyReplaced)->Name("Apply/Replaced")->Arg(100)->Iterations(kReplacedRounds100)->Unit(benchmark::kMillisecond);
