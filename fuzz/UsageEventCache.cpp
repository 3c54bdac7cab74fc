// The usage-event queue kept in the data folder across restarts.
#include <fstream>

#include "FuzzTarget.h"
#include "analytics/SegmentioFlushHandler.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    seeds.Add("queue.json",
              R"([{"type":"track","event":"VRE_VIEW","userId":"dev-1","properties":{"category":"VRE","label":"vre-harbour","value":0}},)"
              R"({"type":"screen","name":"Lobby","userId":"dev-1","context":{"app":{"build":"42"}}}])");
    seeds.Add("empty.json", "[]");
}

void ZirkoFuzzInput(std::string_view bytes) {
    const std::string path = zirkofuzz::ScratchFolder() + "/seg_cache.idx";
    {
        // The inner scope closes the stream, so the bytes are flushed to the file before the queue
        // is given its path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    analytics::Segmentio::Statistics statistics;
    // The clock stands still at 0.0, which keeps runs repeatable. statistics is declared before
    // the queue and so outlives it.
    analytics::Segmentio::BatchingFlushHandler queue("", analytics::Segmentio::Options{}, nullptr, path,
                                                     [] { return 0.0; }, statistics);
    // Disposing within the same call ends this queue before the next input rewrites the file at
    // the same path.
    queue.Dispose();
}
