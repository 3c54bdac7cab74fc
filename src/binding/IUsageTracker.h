#pragma once
// What the binding components need of the usage-event tracker. Every event
// here carries the properties "category", "label" and "value" and the device
// context.
#include <string>

namespace binding {

class IUsageTracker {
public:
    virtual ~IUsageTracker() = default;
    virtual void Track(const std::string& eventName, const std::string& category, const std::string& label,
                       double value) = 0;
    // Makes the device code the tracker's user id and sends the identify call.
    virtual void SetupIdentifyTraits(const std::string& id) = 0;
};

}  // namespace binding
