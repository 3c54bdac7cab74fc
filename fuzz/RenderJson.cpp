// One render of an experience as the content service sends it.
#include "FuzzTarget.h"
#include "content/FPRV2.h"
#include "platform/JsonText.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    auto experience = platform::JsonText::Parse(zirkofuzz::SourceFile("tests/content/fixtures/experience.json"),
                                                platform::JsonDuplicateKeys::KeepFirst);
    if (!experience) return;
    int n = 0;
    for (const auto& group : experience->value("groups", platform::Json::array())) {
        for (const auto& render : group.value("fprs", platform::Json::array())) {
            seeds.Add("render-" + std::to_string(n++) + ".json", render.dump());
        }
    }
}

void ZirkoFuzzInput(std::string_view bytes) {
    auto json = platform::JsonText::Parse(bytes, platform::JsonDuplicateKeys::KeepFirst);
    if (!json) return;
    // The showcase reads these two parts alone from a render's details.
    try {
        content::FPRV2 details;
        details.ParseJSONYW(*json);
        details.ParseJSONVideo(*json);
    } catch (const content::ParseError&) {
    }
    content::FPRV2 render;
    try {
        render.ParseJSON(*json);
    } catch (const content::ParseError&) {
        return;
    }
    if (auto stored = platform::JsonText::Dump(render.ToJson())) {
        auto again = platform::JsonText::Parse(*stored, platform::JsonDuplicateKeys::KeepFirst);
        content::FPRV2 copy;
        std::string error;
        if (!again || !copy.FromJson(*again, error)) __builtin_trap();  // a stored render must load back
    }
}
