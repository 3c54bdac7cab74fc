// The view facts kept in the data folder until they are sent.
#include "FuzzTarget.h"
#include "analytics/ZAFprFact.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    analytics::ZAViewCache cache;
    cache.viewCacheArray.push_back({"view", "kiosk", "cardboard", "s-1", "acme", "vre-harbour", "render-a"});
    cache.viewCacheArray.push_back({"exit", "", "", "s-1", "acme", "vre-harbour", ""});
    seeds.Add("cache.json", cache.ToJson());
}

void ZirkoFuzzInput(std::string_view bytes) {
    auto cache = analytics::ZAViewCache::FromJson(bytes);
    if (!cache) return;
    cache->Array2Queue();
    cache->Queue2Array();
    if (!analytics::ZAViewCache::FromJson(cache->ToJson())) __builtin_trap();  // must load back
}
