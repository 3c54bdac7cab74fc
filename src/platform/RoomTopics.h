#pragma once
// Topic names of the room layer. The app id, the version and the room name
// come from the service and from deep links; each is escaped into a single
// topic level so that none can hold a level separator, a wildcard, a leading
// '$' or NUL. Client ids are made by the layer itself (lower-case hex).
#include <string>
#include <string_view>

namespace platform {

// Keeps [A-Za-z0-9._~-] and writes every other byte as %XX; empty gives "%".
std::string EscapeTopicLevel(std::string_view text);

class RoomTopics {
public:
    RoomTopics(std::string_view appId, std::string_view version, std::string_view room);

    // {app}/{version}/r/{room}
    const std::string& base() const { return base_; }

    std::string presence(std::string_view client) const { return base_ + "/p/" + std::string(client); }
    std::string presenceAll() const { return base_ + "/p/+"; }
    std::string marker(std::string_view client) const { return base_ + "/m/" + std::string(client); }

    // Scoped by the room instance.
    std::string inst(std::string_view instance) const { return base_ + "/i/" + std::string(instance); }
    std::string property(std::string_view instance, std::string_view key) const {
        return inst(instance) + "/rp/" + EscapeTopicLevel(key);
    }
    std::string propertyAll(std::string_view instance) const { return inst(instance) + "/rp/+"; }
    std::string changes(std::string_view instance, std::string_view client) const {
        return inst(instance) + "/c/" + std::string(client);
    }
    std::string changesAll(std::string_view instance) const { return inst(instance) + "/c/+"; }
    std::string claim(std::string_view instance, long long actor, std::string_view client) const {
        return inst(instance) + "/a/" + std::to_string(actor) + "/" + std::string(client);
    }
    std::string claimAll(std::string_view instance) const { return inst(instance) + "/a/+/+"; }
    std::string event(std::string_view instance, std::string_view client, int group) const {
        return inst(instance) + "/ev/" + std::string(client) + "/" + std::to_string(group);
    }
    std::string eventGroup(std::string_view instance, int group) const {
        return inst(instance) + "/ev/+/" + std::to_string(group);
    }

private:
    std::string base_;
};

// The level after `prefix` + "/" in `topic`, up to the next "/"; empty when
// the topic does not start with the prefix.
std::string_view TopicLevelAfter(std::string_view topic, std::string_view prefix, int skip = 0);

}  // namespace platform
