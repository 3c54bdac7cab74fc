/*
 * Keeps the trigger entries and runs the callbacks whose event kind matches the pointer event
 * received.
 */
#include "engine/EventTrigger.h"

namespace engine {

// The reference stays good when the list grows, because the list holds pointers to entries.
EventTrigger::Entry& EventTrigger::AddEntry(EventTriggerType type) {
    auto entry = std::make_shared<Entry>();
    entry->eventID = type;
    triggers.push_back(entry);
    return *entry;
}

bool EventTrigger::HasEntry(EventTriggerType type) const {
    for (const auto& e : triggers) {
        if (e && e->eventID == type) return true;
    }
    return false;
}

void EventTrigger::Run(EventTriggerType type, PointerEventData& eventData) {
    // Goes by index and rereads the size, as a listener that adds entries would invalidate
    // iterators.
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        // Held while it runs: a listener may clear the list.
        std::shared_ptr<Entry> entry = triggers[i];
        if (entry && entry->eventID == type) entry->callback.Invoke(eventData);
    }
}

}  // namespace engine
