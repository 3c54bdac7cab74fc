// One scene group of an experience as the content service sends it.
#include "FuzzTarget.h"
#include "content/SceneGroup.h"
#include "platform/JsonText.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    auto experience = platform::JsonText::Parse(zirkofuzz::SourceFile("tests/content/fixtures/experience.json"),
                                                platform::JsonDuplicateKeys::KeepFirst);
    if (!experience) return;
    int n = 0;
    // Without a "groups" key the default empty array makes the loop add nothing. Otherwise the
    // seeds are numbered in file order from group-0.json.
    for (const auto& group : experience->value("groups", platform::Json::array())) {
        seeds.Add("group-" + std::to_string(n++) + ".json", group.dump());
    }
}

void ZirkoFuzzInput(std::string_view bytes) {
    auto json = platform::JsonText::Parse(bytes, platform::JsonDuplicateKeys::KeepFirst);
    if (!json) return;
    content::SceneGroup group;
    try {
        group.ParseJSON(*json);
    } catch (const content::ParseError&) {
        // A refused group is a normal end. Only one that ParseJSON took goes on to the stored
        // form.
        return;
    }
    if (auto stored = platform::JsonText::Dump(group.ToJson())) {
        auto again = platform::JsonText::Parse(*stored, platform::JsonDuplicateKeys::KeepFirst);
        content::SceneGroup copy;
        std::string error;
        // ParseJSON reads the service's form, while ToJson and FromJson are a pair for the stored
        // one, so the trap tests that pair on whatever the service's form let in.
        if (!again || !copy.FromJson(*again, error)) __builtin_trap();  // a stored group must load back
    }
}
