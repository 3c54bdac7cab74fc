// A 1080p top-bottom clip (1920 × 2160: two 1080p eyes, 30 fps, with sound)
// decoded into a texture by the video player.
//
// DecodeThroughput: the player waits for each frame, so frames per second is
// what this machine's CPU decodes and converts (informational).
// RealTimePlayback: the engine runs on the system clock, as in the app; the
// longest Step is the longest main-thread stall (the player must never wait
// on its decoder; on a busy machine this is mostly the scheduler), the mean
// Step, and the share of due frames that were shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/VideoPlayer.h"
#include "support/MediaTestFiles.h"

namespace {

constexpr int kFps = 30;
constexpr double kSeconds = 4.0;

// The clip, made once per process with FFmpeg's test source and removed at exit.
class BenchClip {
public:
    BenchClip() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zirko-video-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "tb1080.mp4").string();
        const std::string seconds = std::to_string(kSeconds);
        const std::string graph = "testsrc2=size=1920x1080:rate=" + std::to_string(kFps) + ":duration=" + seconds +
                                  "[l];testsrc=size=1920x1080:rate=" + std::to_string(kFps) +
                                  ":duration=" + seconds + "[r];[l][r]vstack=inputs=2,format=yuv420p[v];" +
                                  "sine=frequency=440:sample_rate=48000:duration=" + seconds + "[a]";
        std::string error;
        if (!testsupport::MediaTestFiles::RunFfmpeg({"-filter_complex", graph, "-map", "[v]", "-map", "[a]", "-c:v",
                                                     "libx264", "-preset", "veryfast", "-crf", "23", "-g", "30",
                                                     "-c:a", "aac", "-movflags", "+faststart", path_},
                                                    error)) {
            std::fprintf(stderr, "cannot make the clip: %s\n", error.c_str());
            std::abort();
        }
    }
    ~BenchClip() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchClip(const BenchClip&) = delete;
    BenchClip& operator=(const BenchClip&) = delete;
    const std::string& path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

const BenchClip& Clip() {
    static const BenchClip clip;
    return clip;
}

platform::VideoPlayer& MakePlayer(engine::Engine& engine, bool waitForFrames) {
    auto& object = engine.CreateObject("Video");
    auto& player = object.AddComponent<platform::VideoPlayer>();
    auto& source = object.AddComponent<platform::AudioSource>();
    player.SetTargetAudioSource(0, &source);
    player.SetWaitForFrames(waitForFrames);
    std::string error;
    player.SetClip(platform::VideoClip::FromFile(Clip().path(), error));
    return player;
}

void DecodeThroughput(benchmark::State& state) {
    Clip();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine::ManualClock clock;
        engine::Engine engine(clock);
        platform::AudioMixer mixer(engine, nullptr);
        auto& player = MakePlayer(engine, true);
        player.Play();
        int shown = 0;
        std::int64_t last = -1;
        while (player.isPlaying() || !player.isPrepared()) {
            clock.Advance(1.0 / kFps);
            engine.Step();
            if (player.frame() != last) {
                last = player.frame();
                ++shown;
            }
            if (engine.frameTime().frameCount > 10 * kFps * kSeconds) break;  // a bound, should it never end
        }
        frames += shown;
        benchmark::DoNotOptimize(player.texture()->pixels().data());
    }
    state.SetItemsProcessed(frames);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void RealTimePlayback(benchmark::State& state) {
    Clip();
    double longestStallMs = 0.0;
    double shownShare = 0.0;
    double totalMs = 0.0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        engine::SystemClock clock;
        engine::Engine engine(clock);
        platform::AudioMixer mixer(engine, nullptr);
        auto& player = MakePlayer(engine, false);
        player.Play();
        int shown = 0;
        std::int64_t last = -1;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(kSeconds + 2.0) &&
               (player.isPlaying() || !player.isPrepared())) {
            const auto before = std::chrono::steady_clock::now();
            engine.Step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
            if (player.isPrepared()) {
                longestStallMs = std::max(longestStallMs, ms);
                totalMs += ms;
                ++steps;
            }
            if (player.frame() != last) {
                last = player.frame();
                ++shown;
            }
        }
        shownShare = static_cast<double>(shown) / (kFps * kSeconds);
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["shown_share"] = shownShare;
    state.counters["mean_step_ms"] = steps > 0 ? totalMs / static_cast<double>(steps) : 0.0;
}
BENCHMARK(RealTimePlayback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
