// The heatmap samples kept in the data folder until they are sent.
#include "FuzzTarget.h"
#include "analytics/HACache.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    std::vector<analytics::HAFact> facts(2);
    facts[0] = {"render-a", "session-1", 1767225600000, 42, 10.5f, 200.25f};
    facts[1] = {"render-b", "session-1", 1767225601000, -1, 359.0f, 0.0f};
    seeds.Add("cache.json", analytics::HACache::ToJson(facts));
}

void ZirkoFuzzInput(std::string_view bytes) {
    auto facts = analytics::HACache::FromJson(bytes);
    if (!facts) return;
    if (!analytics::HACache::FromJson(analytics::HACache::ToJson(*facts))) __builtin_trap();  // must load back
}
