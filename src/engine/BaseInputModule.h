#pragma once
// An input module turns a device into pointer events. It sits on the event
// system's object; each update the event system runs the first switched-on
// module that supports the device. Write a module by deriving from this (or
// from PointerInputModule, which casts the pointer and tracks hovering).
#include "engine/Component.h"

namespace engine {

class EventSystem;

class BaseInputModule : public Component {
public:
    virtual void Process() = 0;
    virtual bool IsModuleSupported() const { return true; }

    // The event system on the same object, or nullptr.
    EventSystem* eventSystem() const;
};

}  // namespace engine
