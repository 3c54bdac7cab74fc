// A 200 MB download from a local server streams to disk: the process's peak
// resident memory may grow by less than 8 MB (counter rss_growth_MB).
// Meant for an optimised build without sanitizers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed memory back in its quarantine, which
// would show as resident growth that is not the client's.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }
#endif

namespace {

constexpr std::uint64_t kDownloadBytes = 200ull * 1024 * 1024;
constexpr double kLimitMB = 8.0;

// A "Name:   1234 kB" line of /proc/self/status, in kB; -1 when missing.
long StatusKb(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream fields(line.substr(name.size() + 1));
            long kb = -1;
            fields >> kb;
            return kb;
        }
    }
    return -1;
}

// Lets VmHWM start again from the current resident size; false where the kernel refuses.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

bool Download(platform::HttpClient& client, const std::string& url, const std::string& file) {
    auto request = platform::HttpRequest::Get(url);
    request->SetDownloadFile(file);
    client.Send(request);
    client.PumpUntil([&] { return request->isDone(); }, 600000);
    return request->ok() && request->downloadedBytes() == kDownloadBytes;
}

void BM_HttpDownload200MB(benchmark::State& state) {
    testsupport::LocalHttpServer server;
    testsupport::LocalHttpServer::Reply reply;
    reply.generatedBodyBytes = kDownloadBytes;
    server.Route("GET", "/big", reply);
    testsupport::TempDir tmp;
    const std::string file = tmp.file("big.temp");
    platform::HttpClient client;

    // One small transfer first so one-time set-up (library init, server threads) is not counted.
    testsupport::LocalHttpServer::Reply small;
    small.generatedBodyBytes = 1 << 20;
    server.Route("GET", "/small", small);
    {
        auto warm = platform::HttpRequest::Get(server.url("/small"));
        warm->SetDownloadFile(file);
        client.Send(warm);
        client.PumpUntil([&] { return warm->isDone(); }, 60000);
    }

    double worstGrowthMB = 0.0;
    for (auto _ : state) {
        const bool peakReset = ResetPeak();
        const long before = peakReset ? StatusKb("VmRSS") : StatusKb("VmHWM");
        if (!Download(client, server.url("/big"), file)) {
            state.SkipWithError("download failed");
            return;
        }
        const long after = StatusKb("VmHWM");
        worstGrowthMB = std::max(worstGrowthMB, static_cast<double>(after - before) / 1024.0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
    state.counters["rss_growth_MB"] = worstGrowthMB;
    if (worstGrowthMB >= kLimitMB) state.SkipWithError("peak RSS grew by 8 MB or more");
}

BENCHMARK(BM_HttpDownload200MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
