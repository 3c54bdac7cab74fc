// The content runtime's hot paths: a thousand cached files answered by the
// download queue within one frame, and cache evictions over a large folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentServices.h"
#include "content/DownloadManager.h"
#include "content/FPRCacheManager.h"
#include "content/InvokePump.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/FakeDeviceBridge.h"
#include "support/TempDir.h"

namespace {

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

std::string Slug(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "slug%05d", i);
    return name;
}

// 1,000 requests whose files are all in the cache: every callback and OnFinish
// come inside Excute, with no transfer.
void BM_CacheHitsInOneFrame(benchmark::State& state) {
    testsupport::TempDir data;
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i) Touch(data.file(Slug(i) + ".thumb"));
    engine::ManualClock clock;
    engine::Engine engine(clock);
    content::ContentServices services;
    services.persistentDataPath = data.str();
    content::ScopedContentServices installed(services);
    content::DownloadManager& dm = content::DownloadManager::instance();
    int stored = 0;
    int finished = 0;
    dm.OnFinish.Subscribe([&] { ++finished; });
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            dm.Push({"https://cdn.invalid/" + Slug(i), Slug(i) + ".thumb", [&](platform::HttpRequest*) { ++stored; }});
        }
        dm.Excute();
    }
    if (stored != kFiles * static_cast<int>(state.iterations()) || finished != static_cast<int>(state.iterations())) {
        state.SkipWithError("not every cached request was answered inside Excute");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CacheHitsInOneFrame)->Unit(benchmark::kMillisecond);

// A folder of 2,000 ten-file renders and an experience list of 100 of them to
// keep, shared by the eviction benchmarks.
struct EvictionFolder {
    static constexpr int kSlugs = 2000;
    static constexpr int kFilesPerSlug = 10;
    static constexpr int kEvictions = 100;
    static constexpr const char* kSuffixes[kFilesPerSlug] = {"_ll", "_lr", "_lu", "_ld", "_lf",
                                                            "_lb", "_rl", ".thumb", ".sgthumb", ".vab"};

    EvictionFolder() {
        for (int i = 0; i < kSlugs; ++i) TouchSlug(i);
        services.persistentDataPath = data.str();
        services.device = &device;
        auto keep = std::make_shared<content::VRE>();
        keep->slug = "inUse";
        for (int g = 0; g < 10; ++g) {
            auto sg = std::make_shared<content::SceneGroup>();
            sg->slug = "group" + std::to_string(g);
            sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
            for (int r = 0; r < 10; ++r) {
                auto render = std::make_shared<content::FPRV2>();
                render->slug = Slug(kSlugs - 1 - g * 10 - r);
                sg->fprs->push_back(render);
            }
            keep->sgs->push_back(sg);
        }
        inUse = {keep};
    }
    void TouchSlug(int i) const {
        for (const char* s : kSuffixes) Touch(data.file(Slug(i) + s));
    }
    // The index holding the first `entries` slugs, oldest first.
    void WriteIndex(int entries) const {
        std::string index = R"({"fprDeleteArrayQueue":[)";
        for (int i = 0; i < entries; ++i) index += (i ? ",\"" : "\"") + Slug(i) + "\"";
        index += R"(],"maxQueueSize":100})";
        std::ofstream(data.file("fpr_cache.idx"), std::ios::binary | std::ios::trunc) << index;
    }
    bool Has(const std::string& name) const { return static_cast<bool>(std::ifstream(data.file(name))); }

    testsupport::TempDir data;
    platform::FakeDeviceBridge device;
    content::ContentServices services;
    std::vector<std::shared_ptr<content::VRE>> inUse;
};

// 100 evictions of ten-file renders over a folder of 20,000 files, one at a
// time on the calling thread.
void BM_EvictionsOverALargeFolder(benchmark::State& state) {
    engine::Debug::SetMinimumLevel(engine::LogLevel::Warning);
    EvictionFolder folder;
    content::ScopedContentServices installed(folder.services);
    constexpr int kEvictions = EvictionFolder::kEvictions;
    engine::ManualClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kEvictions; ++i) folder.TouchSlug(i);
        folder.WriteIndex(kEvictions);
        auto engine = std::make_unique<engine::Engine>(clock);
        content::FPRCacheManager& manager = content::FPRCacheManager::instance();
        state.ResumeTiming();
        for (int i = 0; i < kEvictions; ++i) manager.DequeueFPR2Delete(folder.inUse);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    if (folder.Has(Slug(0) + "_ll") || !folder.Has(Slug(kEvictions) + "_ll")) {
        state.SkipWithError("evicted the wrong files");
    }
    state.SetItemsProcessed(state.iterations() * kEvictions);
    engine::Debug::SetMinimumLevel(engine::LogLevel::Log);
}
BENCHMARK(BM_EvictionsOverALargeFolder)->Unit(benchmark::kMillisecond);

// The main thread's own time in milliseconds (time it was not scheduled left out).
double MainThreadMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A list change that evicts 100 entries in one call (99 old renders and a
// group whose later copy stays) while the frames go on: the time is from the
// call until the worker has deleted the files and written the index.
// longest_frame_ms is the most time the main thread spent in one frame, the
// call's own frame included; longest_frame_wall_ms also counts the time the
// thread waited for a core (on a loaded machine a few ms at random).
void BM_EvictionCallWhileFramesRun(benchmark::State& state) {
    engine::Debug::SetMinimumLevel(engine::LogLevel::Warning);
    EvictionFolder folder;
    folder.device.SetFreeMB(100);  // capacity 2
    content::ScopedContentServices installed(folder.services);
    constexpr int kOld = EvictionFolder::kEvictions - 1;
    auto dropped = std::make_shared<content::VRE>();
    dropped->slug = "dropped";
    auto group = std::make_shared<content::SceneGroup>();
    group->slug = "droppedGroup";
    group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    auto render = std::make_shared<content::FPRV2>();
    render->slug = "droppedRender";
    group->fprs->push_back(render);
    dropped->sgs->push_back(group);

    using Steady = std::chrono::steady_clock;
    double longest = 0.0;
    double longestWall = 0.0;
    bool ok = true;
    engine::ManualClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kOld; ++i) folder.TouchSlug(i);
        folder.WriteIndex(kOld);
        auto engine = std::make_unique<engine::Engine>(clock);
        content::FPRCacheManager& manager = content::FPRCacheManager::instance();
        manager.RunDeletionsOnWorker();
        content::InvokePump::Instance();
        engine->Step();
        state.ResumeTiming();
        bool first = true;
        do {
            const double own = MainThreadMs();
            const Steady::time_point wall = Steady::now();
            if (first) manager.EnqueueVRE2Delete(*dropped, folder.inUse, false);
            first = false;
            clock.Advance(1.0 / 60.0);
            engine->Step();
            longest = std::max(longest, MainThreadMs() - own);
            longestWall = std::max(longestWall, std::chrono::duration<double, std::milli>(Steady::now() - wall).count());
        } while (manager.DeletionsPending());
        state.PauseTiming();
        // The work is done: the old renders gone, the kept ones and the rest
        // there, and the index as the call left the queue.
        ok = ok && !folder.Has(Slug(0) + "_ll") && !folder.Has(Slug(kOld - 1) + ".vab") &&
             folder.Has(Slug(kOld) + "_ll") && folder.Has(Slug(EvictionFolder::kSlugs - 1) + "_ll");
        std::ifstream index(folder.data.file("fpr_cache.idx"), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(index), std::istreambuf_iterator<char>()};
        ok = ok && text == R"({"fprDeleteArrayQueue":["droppedRender","droppedGroup"],"maxQueueSize":2})";
        engine.reset();
        state.ResumeTiming();
    }
    if (!ok) state.SkipWithError("the evictions did not delete the files or write the index they decided");
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_frame_wall_ms"] = longestWall;
    state.SetItemsProcessed(state.iterations() * EvictionFolder::kEvictions);
    engine::Debug::SetMinimumLevel(engine::LogLevel::Log);
}
BENCHMARK(BM_EvictionCallWhileFramesRun)->Unit(benchmark::kMillisecond);

}  // namespace
