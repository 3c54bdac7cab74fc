#pragma once
// Listener lists per pointer event on one object. It handles every pointer
// event whether or not it has an entry for it, so an object with an event
// trigger is also a click handler (that may do nothing); ask
// HasEntry(PointerClick) for the difference. Every entry of the event's
// kind runs, in list order. Listeners may change the list meanwhile.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/ListenerList.h"

namespace engine {

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick };

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        ListenerList<PointerEventData&> callback;
    };

    std::vector<std::shared_ptr<Entry>> triggers;

    // A new entry at the end of the list.
    Entry& AddEntry(EventTriggerType type);
    bool HasEntry(EventTriggerType type) const;

    void OnPointerEnter(PointerEventData& eventData) override { Run(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(PointerEventData& eventData) override { Run(EventTriggerType::PointerExit, eventData); }
    void OnPointerDown(PointerEventData& eventData) override { Run(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(PointerEventData& eventData) override { Run(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData& eventData) override { Run(EventTriggerType::PointerClick, eventData); }

private:
    void Run(EventTriggerType type, PointerEventData& eventData);
};

}  // namespace engine
