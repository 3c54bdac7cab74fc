#pragma once
// A clickable control: a click while it is interactable (its own flag and
// the canvas groups above) calls the onClick listeners.
#include "engine/EventHandlers.h"
#include "engine/ListenerList.h"
#include "engine/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    ListenerList<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
