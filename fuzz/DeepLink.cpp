// The link text a launch or another instance hands over.
#include "FuzzTarget.h"
#include "standalone/DeepLinkKit.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    seeds.Add("vre", "vre=vre-harbour&company=acme%20homes");
    seeds.Add("live", "ls=ROOM42&name=Olive%20Owner&autojoin=true");
}

void ZirkoFuzzInput(std::string_view bytes) { standalone::TextLinkKit::ParseParameters(std::string(bytes)); }
