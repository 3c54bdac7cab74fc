/*
 * Collects messages under a mutex and hands them over in one swap, so the lock is held only
 * briefly.
 */
#include "engine/MessageInbox.h"

namespace engine {

void MessageInbox::Post(std::string objectName, std::string method, std::optional<std::string> argument) {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void MessageInbox::TakeAll(std::vector<InboxMessage>& out) {
    // Cleared before the swap, so pending_ ends up empty and takes over the caller's old buffer.
    out.clear();
    std::lock_guard lock(mutex_);
    out.swap(pending_);
}

bool MessageInbox::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

}  // namespace engine
