/*
 * Fills the About panel's text lines and fits its layout to whether an update notice is shown.
 * Start writes the title and version and runs UpdateUI with empty device data; later UpdateUI
 * calls replace the device lines. The layout is touched only when the notice flag differs from
 * prevNotif.
 */
#include "ui/VR_Gui_InfoPanel.h"

#include "content/Configuration.h"
#include "content/DruxUtils.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "ui/LiteralText.h"

namespace ui {

namespace {

// ASCII only: names are UTF-8, and no other letter needs folding here.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// lowerWord must already be lower case, since only the letters of s are folded. The length test
// comes first so that s[at + i] stays in range near the end of the name.
bool MatchesAt(const std::string& s, std::size_t at, std::string_view lowerWord) {
    if (at + lowerWord.size() > s.size()) return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (AsciiLower(s[at + i]) != lowerWord[i]) return false;
    }
    return true;
}

}  // namespace

// Scans left to right: a match adds GV and skips seven characters, anything else is copied byte by
// byte, so "Gear VR2" becomes "GV2".
std::string VR_Gui_InfoPanel::ShortDeviceName(const std::string& name) {
    constexpr std::string_view kWord = "gear vr";
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        if (MatchesAt(name, i, kWord)) {
            out += "GV";
            i += kWord.size();
        } else {
            out += name[i++];
        }
    }
    return out;
}

void VR_Gui_InfoPanel::Start() {
    ShowLiteral(txtTitle.get(), kTitle);
    UpdateUI("", "", false);
    std::string line = "Version: " + content::Configuration::AppVersion();
    if (!androidBundleVersionCode.empty()) line += " (" + androidBundleVersionCode + ")";
    ShowLiteral(txtAppVersion.get(), line);
    ShowLiteral(txtDevEnv.get(), "");
}

void VR_Gui_InfoPanel::UpdateUI(const std::string& deviceModel, const std::string& deviceName, bool notifyUpdate) {
    ShowLiteral(txtDeviceInfo.get(), "");
    const bool unknown = deviceName == "<unknown>" || deviceName == "<unknown>DEV_DEBUG";
    ShowLiteral(txtDeviceName.get(), unknown ? std::string() : ShortDeviceName(deviceName));
    ShowLiteral(txtDeviceInfo.get(), deviceModel.empty() ? content::DruxUtils::GetBuildModel() : deviceModel);
    // prevNotif starts false, so the call from Start leaves the scene's own layout alone; a first
    // true sets height 5.5, a later false 5.25.
    if (notifyUpdate == prevNotif) return;
    if (auto* root = rtRoot.get()) {
        root->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 6.5f);
        root->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, notifyUpdate ? 5.5f : 5.25f);
    }
    if (auto* info = rtLayoutInfo.get()) {
        info->transform().SetLocalPosition(notifyUpdate ? engine::Vector3(0.0f, 0.33f, 0.0f) : engine::Vector3(0.0f));
    }
    if (auto* notice = layoutNotifUpdate.get()) notice->SetActive(notifyUpdate);
    prevNotif = notifyUpdate;
}

}  // namespace ui
