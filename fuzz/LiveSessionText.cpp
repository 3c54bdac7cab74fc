// A live-session text from an intent, a link or the device record, and the
// display name that comes with it.
#include "FuzzTarget.h"
#include "standalone/StandaloneViewUtils.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    seeds.Add("code", "ROOM42");
    seeds.Add("pieces", "ROOM42.Harbour,Walk:1;x&name=Olive Owner");
    seeds.Add("name", "&name=\xC3\x9C" "ber <b>Ann</b>\x01");
}

void ZirkoFuzzInput(std::string_view bytes) {
    for (const std::string& piece : standalone::StandaloneViewUtils::SplitLiveSessionText(bytes)) {
        if (piece.empty()) __builtin_trap();  // empty pieces are dropped
    }
    const std::string name = standalone::StandaloneViewUtils::CleanDisplayName(bytes);
    if (name.size() > standalone::StandaloneViewUtils::kMaxDisplayNameBytes) __builtin_trap();
}
