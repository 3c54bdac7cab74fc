#pragma once
// The About panel: the device's name and model, the app's version and, when
// the service announces an update, the update notice, which makes the panel
// taller. androidBundleVersionCode is the app's build number, set on the
// scene object.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace ui {

class VR_Gui_InfoPanel : public engine::Component {
public:
    static constexpr const char* kTitle = "Zirko";

    std::string TypeName() const override { return "VR_Gui_InfoPanel"; }

    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtDeviceName;
    engine::Handle<engine::Text> txtDeviceInfo;
    engine::Handle<engine::Text> txtAppVersion;
    engine::Handle<engine::Text> txtDevEnv;
    std::string androidBundleVersionCode;
    engine::Handle<engine::SceneObject> layoutNotifUpdate;
    engine::Handle<engine::RectTransform> rtRoot;
    engine::Handle<engine::RectTransform> rtLayoutInfo;
    bool prevNotif = false;

    void UpdateUI(const std::string& deviceModel, const std::string& deviceName, bool notifyUpdate);

    // Every "gear vr", in any letter case, replaced by "GV".
    static std::string ShortDeviceName(const std::string& name);

protected:
    void Start() override;
};

}  // namespace ui
