// Twelve 1536 x 1536 JPEG faces decoded on the face decoder's worker pool:
// wall time until the twelfth answer, and the longest the main thread spends
// in one poll of the inbox while the workers run (it must never wait on them).
// Between polls the main thread sleeps out its 60 Hz frame as the app's loop
// does, leaving the cores to the workers, but wakes as soon as the last face
// is in, so the time stays the decode's. A face that fails to decode fails
// the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/MessageInbox.h"
#include "engine/Texture.h"
#include "platform/FaceDecoderPool.h"
#include "platform/ImageEncoder.h"

namespace {

constexpr int kFaceSide = 1536;
constexpr int kFaces = 12;
// The app's frame, and the frames twelve faces may take before they count as lost.
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr int kFrameBound = 3000;

// A folder of twelve faces, made once per process and removed at exit.
class FaceFiles {
public:
    FaceFiles() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zirko-face-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        // Smooth gradients with a little noise compress like photographs do.
        std::mt19937 noise(7);
        std::vector<std::uint8_t> px(static_cast<std::size_t>(kFaceSide) * kFaceSide * 4);
        for (int face = 0; face < kFaces; ++face) {
            for (int y = 0; y < kFaceSide; ++y) {
                for (int x = 0; x < kFaceSide; ++x) {
                    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kFaceSide + x) * 4];
                    const auto n = static_cast<int>(noise() % 24);
                    p[0] = static_cast<std::uint8_t>((x / 6 + face * 20 + n) & 0xFF);
                    p[1] = static_cast<std::uint8_t>((y / 6 + n) & 0xFF);
                    p[2] = static_cast<std::uint8_t>(((x + y) / 12 + n) & 0xFF);
                    p[3] = 255;
                }
            }
            std::string error;
            const auto path = (folder_ / ("bench_" + std::to_string(face))).string();
            if (!platform::ImageEncoder::WriteJpeg(path, kFaceSide, kFaceSide, px, 90, error)) {
                std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
                std::abort();
            }
            paths_.push_back(path);
        }
    }
    ~FaceFiles() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    FaceFiles(const FaceFiles&) = delete;
    FaceFiles& operator=(const FaceFiles&) = delete;
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
};

const FaceFiles& Faces() {
    static FaceFiles faces;
    return faces;
}

void BM_DecodeTwelveFaces(benchmark::State& state) {
    const auto& faces = Faces();
    engine::MessageInbox inbox;
    platform::FaceDecoderPool pool(inbox, "FprTexPtrReceiver",
                                   {.threads = static_cast<unsigned>(state.range(0))});
    std::vector<engine::InboxMessage> messages;
    double longestPollUs = 0;
    std::int64_t failures = 0;
    bool stuck = false;
    for (auto _ : state) {
        for (int i = 0; i < kFaces; ++i) pool.loadImageReturnTexturePtrv2(faces.paths()[i], "bench", i);
        int answered = 0;
        for (int frame = 0; answered < kFaces; ++frame) {
            if (frame == kFrameBound) {
                stuck = true;
                break;
            }
            const auto frameStart = std::chrono::steady_clock::now();
            inbox.TakeAll(messages);
            const auto spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - frameStart);
            longestPollUs = std::max(longestPollUs, spent.count());
            for (const auto& m : messages) {
                if (!m.argument || m.argument->ends_with(";0")) ++failures;
            }
            answered += static_cast<int>(messages.size());
            if (answered >= kFaces) break;
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                kFrame - (std::chrono::steady_clock::now() - frameStart));
            pool.WaitUntilIdle(std::max(rest, std::chrono::milliseconds(0)));
        }
        pool.DeleteAllTexturePtr();
        if (stuck) break;
    }
    if (stuck) state.SkipWithError("the faces did not all come back");
    if (failures != 0) state.SkipWithError("a face did not decode");
    state.counters["longest_poll_us"] = longestPollUs;
    state.counters["failed_faces"] = static_cast<double>(failures);
    state.counters["faces_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kFaces), benchmark::Counter::kIsRate);
}

}  // namespace

// Pool sizes: one worker, four, and the default (hardware threads less one).
BENCHMARK(BM_DecodeTwelveFaces)
    ->Arg(1)
    ->Arg(4)
    ->Arg(static_cast<int>(platform::FaceDecoderPool::DefaultThreadCount()))
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
