#pragma once
// Process-wide services and flags of other subsystems that this layer uses
// but does not own: the marker hide flags, the modal-panel flags, the
// notification queue and the usage-event tracker. Their owners (or the app)
// fill the hooks; an empty hook reads as false or does nothing.
#include <functional>
#include <string>

namespace device {

// One usage event with the three properties these components send.
struct UsageEvent {
    std::string name;
    std::string category;
    std::string label;
    int value = 0;
    bool incContext = true;
};

struct NeighbourHooks {
    // VR_HotspotEvaluator.isHidden or VR_HotspotEvaluator.isSoftHidden.
    std::function<bool()> hotspotsHidden;
    // StandaloneViewUtils.isTutorialOpen.
    std::function<bool()> isTutorialOpen;
    // StandaloneViewUtils.isUpdatePanelOpen.
    std::function<bool()> isUpdatePanelOpen;
    // VR_Gui_Toaster.instance.Toast(message, iconName).
    std::function<void(const std::string& message, const std::string& iconName)> toast;
    // SegmentIOMaster.getInstance.track(name, {category, label, value}, incContext).
    std::function<void(const UsageEvent& event)> track;

    bool HotspotsHidden() const { return hotspotsHidden && hotspotsHidden(); }
    bool TutorialOpen() const { return isTutorialOpen && isTutorialOpen(); }
    bool UpdatePanelOpen() const { return isUpdatePanelOpen && isUpdatePanelOpen(); }
    void Toast(const std::string& message, const std::string& iconName) const {
        if (toast) toast(message, iconName);
    }
    void Track(const UsageEvent& event) const {
        if (track) track(event);
    }

    static NeighbourHooks& Current();
    static void ResetForTests() { Current() = NeighbourHooks{}; }
};

}  // namespace device
