// The main of every benchmark binary. It runs the benchmarks as the library's
// own main does, then exits 1 when a check failed (a run ended in
// SkipWithError), and kSkipExitCode when a run could not be made on this
// machine and none failed, so a short run with the tests shows both.
#include <cstdio>

#include "CheckedReporter.h"

int main(int argc, char** argv) {
    char defaultName[] = "benchmark";
    char* defaultArgs = defaultName;
    if (argv == nullptr) {
        argc = 1;
        argv = &defaultArgs;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::CheckedReporter reporter;
    const std::size_t matched = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!reporter.failures().empty()) {
        std::fprintf(stderr, "%zu benchmark check(s) failed:\n", reporter.failures().size());
        for (const auto& line : reporter.failures()) std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }
    if (matched == 0) {
        std::fprintf(stderr, "no benchmark matched\n");
        return 1;
    }
    if (!reporter.unavailable().empty()) {
        for (const auto& line : reporter.unavailable()) std::fprintf(stderr, "skipped %s\n", line.c_str());
        return benchsupport::kSkipExitCode;
    }
    return 0;
}
