#pragma once
// The display reporter of every benchmark binary: it shows what the library's
// own reporter shows (the --benchmark_format flag still holds) and keeps count
// of the runs that ended in SkipWithError, so main can fail the process on a
// failed check. Google Benchmark itself exits 0 after one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

// The start of the error text of a run that could not be made here (no
// headless GL, no ffmpeg): such a run is counted apart, not as a failure.
inline constexpr const char* kUnavailablePrefix = "[unavailable here] ";

// The exit code of a binary with a run that could not be made here and no
// failed check (the SKIP_RETURN_CODE of the benchmark tests).
inline constexpr int kSkipExitCode = 77;

// Ends the run as one this machine cannot make; `reason` says what is missing.
void Unavailable(benchmark::State& state, const std::string& reason);

class CheckedReporter final : public benchmark::BenchmarkReporter {
public:
    CheckedReporter();
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    const std::vector<std::string>& failures() const { return failures_; }
    const std::vector<std::string>& unavailable() const { return unavailable_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::vector<std::string> failures_;
    std::vector<std::string> unavailable_;
};

}  // namespace benchsupport
