// The download cache's index file as it is read at start.
#include "FuzzTarget.h"
#include "content/FPRCacheManager.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    content::FPRCache cache;
    cache.fprDeleteArrayQueue = {"render-a_L_F.jpg", "vre-b_logo.png", "render-c_R_U.jpg"};
    cache.maxQueueSize = 100;
    seeds.Add("index.json", cache.ToJson());
    seeds.Add("empty.json", content::FPRCache{}.ToJson());
}

void ZirkoFuzzInput(std::string_view bytes) {
    content::FPRCache cache;
    std::string error;
    if (!content::FPRCache::FromJson(std::string(bytes), cache, error)) return;
    cache.Array2Queue();
    cache.Queue2Array();
    content::FPRCache again;
    if (!content::FPRCache::FromJson(cache.ToJson(), again, error)) __builtin_trap();  // a saved index must load back
}
