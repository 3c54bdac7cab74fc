#pragma once
// The device information panel: the device's name and model and whether an
// update notice is present. androidBundleVersionCode is the app's build
// number, set on the scene object.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace ui {

class VR_Gui_InfoPanel : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_InfoPanel"; }

    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtDeviceName;
    engine::Handle<engine::Text> txtDeviceInfo;
    engine::Handle<engine::Text> txtAppVersion;
    std::string androidBundleVersionCode;
    bool notifyUpdate = false;

    void UpdateUI(const std::string& deviceModel, const std::string& deviceName, bool notify);

protected:
    void Start() override;
};

}  // namespace ui
