/*
 * Sorts errored runs into two lists by how their error text starts, and leaves the printing to the
 * library's default display reporter. Unavailable writes the prefix that ReportRuns looks for, so
 * both must keep using the same constant.
 */
#include "CheckedReporter.h"

namespace benchsupport {

void Unavailable(benchmark::State& state, const std::string& reason) {
    state.SkipWithError((std::string(kUnavailablePrefix) + reason).c_str());
}

CheckedReporter::CheckedReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

bool CheckedReporter::ReportContext(const Context& context) {
    display_->SetOutputStream(&GetOutputStream());
    display_->SetErrorStream(&GetErrorStream());
    return display_->ReportContext(context);
}

void CheckedReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (!run.error_occurred) continue;
        const std::string line = run.benchmark_name() + ": " + run.error_message;
        // rfind from position 0 can match only at the very start, so a prefix further into the
        // message counts as a failure.
        if (run.error_message.rfind(kUnavailablePrefix, 0) == 0) {
            unavailable_.push_back(line);
        } else {
            failures_.push_back(line);
        }
    }
    display_->ReportRuns(runs);
}

void CheckedReporter::Finalize() { display_->Finalize(); }

}  // namespace benchsupport
