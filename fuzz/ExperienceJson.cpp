// An experience as the content service sends it, and the stored form it is
// kept in afterwards.
#include "FuzzTarget.h"
#include "content/VRE.h"
#include "platform/JsonText.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    seeds.Add("experience.json", zirkofuzz::SourceFile("tests/content/fixtures/experience.json"));
}

void ZirkoFuzzInput(std::string_view bytes) {
    auto json = platform::JsonText::Parse(bytes, platform::JsonDuplicateKeys::KeepFirst);
    if (!json) return;
    content::VRE vre;
    try {
        vre.ParseJSON(*json);
    } catch (const content::ParseError&) {
        return;
    }
    vre.GetCurFPR();
    vre.GetThumbnailSlug();
    vre.DownloadProgress();
    if (auto stored = platform::JsonText::Dump(vre.ToJson())) {
        auto again = platform::JsonText::Parse(*stored, platform::JsonDuplicateKeys::KeepFirst);
        content::VRE copy;
        std::string error;
        if (!again || !copy.FromJson(*again, error)) __builtin_trap();  // a stored experience must load back
    }
}
