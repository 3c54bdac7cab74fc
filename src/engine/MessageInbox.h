#pragma once
// Messages by object name and method name, posted from any thread and handed
// to the main loop, which delivers them in a later frame to the object found
// by name at that time (the Java side's callbacks). The only lock here guards
// the list itself; delivery happens outside it.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct InboxMessage {
    std::string objectName;
    std::string method;
    std::optional<std::string> argument;
};

class MessageInbox {
public:
    void Post(std::string objectName, std::string method, std::optional<std::string> argument = std::nullopt);
    // Moves every pending message into `out` (cleared first), in posting order.
    void TakeAll(std::vector<InboxMessage>& out);
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<InboxMessage> pending_;
};

}  // namespace engine
