// What one drawn stereo frame of the lobby costs on the headless GL backend
// (on llvmpipe: the CPU rasteriser's threads): the app as zirko-viewer makes
// it, at its frame size and the eye views of the arguments, stepped 60 frames
// of 0.033 s until the lobby shows; then each iteration draws both eyes and
// the composite and waits for GL to finish.
// `process_cpu_ms` is the CPU time of every thread of the process per frame.
// The frame must show the lobby (mostly not black), or the run fails.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "engine/Clock.h"

namespace {

constexpr int kMaxFrames = 600;

// Most of the frame is not black: the lenses show the lobby.
bool ShowsLobby(const std::vector<std::uint8_t>& frame) {
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 3 < frame.size(); i += 4) {
        if (frame[i] + frame[i + 1] + frame[i + 2] > 48) ++lit;
    }
    return !frame.empty() && lit * 5 >= frame.size() / 4;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_LobbyStereoFrame(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zirko-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    app::AppOptions options;
    options.headless = true;
    options.dataDir = (dir / "data").string();
    options.fixedDt = 0.033;
    options.logLevel = "error";
    std::string error;
    {
        app::Application::FrameSizes sizes;
        sizes.eye = {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
        auto application = app::Application::Create(options, sizes, error);
        if (!application) {
            state.SkipWithError(error.c_str());
        } else {
            // The viewer's screenshot run: 60 frames of 0.033 s, and more while
            // the faces are still decoding.
            auto& clock = dynamic_cast<engine::ManualClock&>(application->engine().clock());
            application->engine().LoadScene(0);
            for (int frame = 0; frame < kMaxFrames; ++frame) {
                clock.Advance(*options.fixedDt);
                application->engine().Step();
                if (frame >= 60 && ShowsLobby(application->presentation().ReadFrame())) break;
            }
            auto& scene = application->presentation().scene();
            double cpu = 0.0;
            for (auto _ : state) {
                const double before = ProcessCpuSeconds();
                scene.RenderFrame();
                glFinish();
                cpu += ProcessCpuSeconds() - before;
            }
            state.counters["process_cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
            if (!ShowsLobby(application->presentation().ReadFrame())) state.SkipWithError("the frame shows no lobby");
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// The app's eye views (each eye's half of the frame), and the square views it drew before.
BENCHMARK(BM_LobbyStereoFrame)
    ->ArgNames({"eye_w", "eye_h"})
    ->Args({app::Application::FrameSizes{}.eye.width, app::Application::FrameSizes{}.eye.height})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
