#include "ui/VR_Gui_InfoPanel.h"

#include "content/Configuration.h"
#include "engine/Text.h"

namespace ui {

void VR_Gui_InfoPanel::Start() {
    if (auto* t = txtTitle.get()) t->SetText("Zirko");
    UpdateUI("", "", false);
    if (auto* t = txtAppVersion.get()) {
        std::string line = "Version: " + content::Configuration::AppVersion();
        if (!androidBundleVersionCode.empty()) line += " (" + androidBundleVersionCode + ")";
        t->SetText(line);
    }
}

void VR_Gui_InfoPanel::UpdateUI(const std::string& deviceModel, const std::string& deviceName, bool notify) {
    if (auto* t = txtDeviceName.get()) {
        t->SetText(deviceName == "<unknown>" || deviceName == "<unknown>DEV_DEBUG" ? std::string() : deviceName);
    }
    if (auto* t = txtDeviceInfo.get()) t->SetText(deviceModel);
    notifyUpdate = notify;
}

}  // namespace ui
