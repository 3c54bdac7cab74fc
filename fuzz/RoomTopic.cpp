// A topic name from the broker, and names from the service and links escaped
// into one topic level.
#include "FuzzTarget.h"
#include "platform/RoomTopics.h"

void ZirkoFuzzSeeds(zirkofuzz::Seeds& seeds) {
    platform::RoomTopics topics("app-1", "2.1", "room 4");
    seeds.Add("property", topics.property("inst-1", "fpr/slug"));
    seeds.Add("claim", topics.claim("inst-1", 3, "c0ffee"));
    seeds.Add("event", topics.event("inst-1", "c0ffee", 2));
}

void ZirkoFuzzInput(std::string_view bytes) {
    platform::RoomTopics topics("app-1", "2.1", "room 4");
    for (const std::string& prefix : {topics.base() + "/p", topics.inst("inst-1") + "/rp", topics.inst("inst-1") + "/a",
                                      topics.inst("inst-1") + "/ev"}) {
        for (int skip = 0; skip < 3; ++skip) platform::TopicLevelAfter(bytes, prefix, skip);
    }
    const std::string level = platform::EscapeTopicLevel(bytes);
    // One level, never a separator, a wildcard, NUL or a leading '$'.
    if (level.empty() || level[0] == '$' || level.find_first_of(std::string("/+#\0", 4)) != std::string::npos) {
        __builtin_trap();
    }
}
