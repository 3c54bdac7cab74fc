#pragma once
// Button layouts that take no room when all their buttons are hidden, and
// that other parts switch on and off by name ("LayoutVRENav", "LayoutFPRNav").
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class LayoutElement;
}

namespace ui {

class LayoutSentinel : public engine::Component {
public:
    std::string TypeName() const override { return "LayoutSentinel"; }

    std::vector<engine::Handle<engine::SceneObject>> children;
    engine::Handle<engine::LayoutElement> layoutEle;

    // Leaves the layout (ignored) while none of the children is active.
    void Refresh();
};

class LayoutSentinelMaster : public engine::Component {
public:
    std::string TypeName() const override { return "LayoutSentinelMaster"; }

    std::vector<engine::Handle<LayoutSentinel>> layoutSentinels;

    // The first sentinel whose object bears the name is switched on or off.
    void LayoutSetActive(const std::string& layoutName, bool state);

protected:
    void Update() override;
};

}  // namespace ui
