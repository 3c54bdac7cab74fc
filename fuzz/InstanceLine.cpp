// A request line on the single-instance socket, from another local process.
#include "FuzzTarget.h"
#include "platform/SingleInstanceSocket.h"
#include "standalone/StandaloneIntents.h"

namespace {

// Copies the fixed entry table into owned strings, the form in which ParseLine is handed the
// entries it may accept.
std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (auto entry : standalone::kIntentEntries) entries.emplace_back(entry);
    return entries;
}

}  // namespace

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    for (auto entry : standalone::kIntentEntries) {
        seeds.Add("line-" + std::string(entry), std::string(entry) + " vre=vre-harbour&company=acme");
    }
}

void ZirkoFuzzInput(std::string_view bytes) {
    // Static, so the list is built on the first input and reused for the rest.
    static const std::vector<std::string> entries = Entries();
    std::string entry;
    std::string text;
    // The result is ignored, since a refused line is as good as an accepted one here.
    platform::SingleInstanceSocket::ParseLine(bytes, entries, platform::SingleInstanceSocket::kMaxLineBytes, entry, text);
}
