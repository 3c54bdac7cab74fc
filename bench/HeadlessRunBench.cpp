// CPU time of a headless idle run of the lobby: the zirko-viewer binary runs
// as a child for 3 s of engine time, and its CPU time (user + system, all
// threads, from wait4's rusage) is what is reported as the iteration time.
//  - FixedStep: 180 frames of 1/60 s on a manual clock, as fast as it goes.
//  - RealTime: 3 s on the real clock, the loop holding 60 Hz; `cores` is the
//    CPU time over the wall time (the goal is under half a core, 1.5 s).
// Each run must exit 0 and leave its last frame as a 1280 x 720 PNG showing
// the lobby (mostly not black); anything else fails the run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ImageDecoder.h"

extern char** environ;

namespace {

constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;

// A fresh folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zirko-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct ChildRun {
    int status = -1;
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    std::string error;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs the viewer with `args`, its output into `logPath`.
ChildRun RunViewer(const std::vector<std::string>& args, const std::string& logPath) {
    ChildRun run;
    std::vector<char*> argv;
    std::string program = ZIRKO_VIEWER_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = "cannot start " + program;
        return run;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) {
        run.error = "lost the viewer process";
        return run;
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (run.status != 0) {
        std::ifstream log(logPath);
        std::string line;
        std::string last;
        while (std::getline(log, line)) {
            if (!line.empty()) last = line;
        }
        run.error = "the viewer exited with status " + std::to_string(run.status) + ": " + last;
    }
    return run;
}

// Empty when the file is the lobby's last frame; what is wrong otherwise.
std::string CheckScreenshot(const std::string& path) {
    std::string error;
    engine::TexturePtr shot = platform::ImageDecoder::DecodeFile(path, error);
    if (!shot) return "the screenshot does not decode: " + error;
    if (shot->width() != kFrameWidth || shot->height() != kFrameHeight) return "the screenshot has the wrong size";
    const auto& px = shot->pixels();
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        if (px[i] + px[i + 1] + px[i + 2] > 48) ++lit;
    }
    // The two lenses cover about a third of the frame.
    if (lit * 5 < px.size() / 4) return "the screenshot shows no lobby";
    return {};
}

void IdleLobby(benchmark::State& state, bool fixedStep) {
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        ScratchDir dir;
        if (!dir.ok()) {
            state.SkipWithError("cannot make a scratch folder");
            return;
        }
        std::vector<std::string> args{"--headless", "--data-dir", dir.file("data"), "--app-data",
                                      ZIRKO_DEFAULT_ASSETS_DIR, "--screenshot", dir.file("last.png")};
        if (fixedStep) {
            args.insert(args.end(), {"--frames", "180", "--fixed-dt", "0.0166666667"});
        } else {
            args.insert(args.end(), {"--seconds", "3"});
        }
        const ChildRun run = RunViewer(args, dir.file("log.txt"));
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        if (const std::string wrong = CheckScreenshot(dir.file("last.png")); !wrong.empty()) {
            state.SkipWithError(wrong.c_str());
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        cpu += run.cpuSeconds;
        wall += run.wallSeconds;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / n;
    state.counters["wall_s"] = wall / n;
    if (!fixedStep && wall > 0.0) state.counters["cores"] = cpu / wall;
}

void BM_HeadlessIdleLobbyFixedStep(benchmark::State& state) { IdleLobby(state, true); }
BENCHMARK(BM_HeadlessIdleLobbyFixedStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_HeadlessIdleLobbyRealTime(benchmark::State& state) { IdleLobby(state, false); }
BENCHMARK(BM_HeadlessIdleLobbyRealTime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
