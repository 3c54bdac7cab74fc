// The content runtime's hot paths: a thousand cached files answered by the
// download queue within one frame, and cache evictions over a large folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentServices.h"
#include "content/DownloadManager.h"
#include "content/FPRCacheManager.h"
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

// 100 evictions of ten-file renders over a folder of 20,000 files, with an
// experience list of 100 renders to keep.
void BM_EvictionsOverALargeFolder(benchmark::State& state) {
    engine::Debug::SetMinimumLevel(engine::LogLevel::Warning);
    testsupport::TempDir data;
    constexpr int kSlugs = 2000;
    constexpr int kFilesPerSlug = 10;
    constexpr int kEvictions = 100;
    const char* suffixes[kFilesPerSlug] = {"_ll", "_lr", "_lu", "_ld", "_lf",
                                           "_lb", "_rl", ".thumb", ".sgthumb", ".vab"};
    for (int i = 0; i < kSlugs; ++i) {
        for (const char* s : suffixes) Touch(data.file(Slug(i) + s));
    }
    platform::FakeDeviceBridge device;
    content::ContentServices services;
    services.persistentDataPath = data.str();
    services.device = &device;
    content::ScopedContentServices installed(services);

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
    const std::vector<std::shared_ptr<content::VRE>> inUse = {keep};

    std::string index = R"({"fprDeleteArrayQueue":[)";
    for (int i = 0; i < kEvictions; ++i) index += (i ? ",\"" : "\"") + Slug(i) + "\"";
    index += R"(],"maxQueueSize":100})";

    engine::ManualClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kEvictions; ++i) {
            for (const char* s : suffixes) Touch(data.file(Slug(i) + s));
        }
        std::ofstream(data.file("fpr_cache.idx"), std::ios::binary | std::ios::trunc) << index;
        auto engine = std::make_unique<engine::Engine>(clock);
        content::FPRCacheManager& manager = content::FPRCacheManager::instance();
        state.ResumeTiming();
        for (int i = 0; i < kEvictions; ++i) manager.DequeueFPR2Delete(inUse);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    if (std::ifstream(data.file(Slug(0) + "_ll")) || !std::ifstream(data.file(Slug(kEvictions) + "_ll"))) {
        state.SkipWithError("evicted the wrong files");
    }
    state.SetItemsProcessed(state.iterations() * kEvictions);
    engine::Debug::SetMinimumLevel(engine::LogLevel::Log);
}
BENCHMARK(BM_EvictionsOverALargeFolder)->Unit(benchmark::kMillisecond);

}  // namespace
