#include "ui/VR_Gui_WelcomePanel.h"

#include "content/Configuration.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"

namespace ui {

void VR_Gui_WelcomePanel::Start() {
    if (auto* t = txtTitle.get()) t->SetText(content::Configuration::TEXT_PANEL_WELCOME_TITLE_V2);
}

void VR_Gui_WelcomePanel::UpdateUI(const std::string& shortCode) {
    const bool offline = shortCode.empty();
    if (auto* t = txtMessage1.get()) {
        t->SetText(offline ? content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_2_1
                           : content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_1_1);
    }
    if (auto* t = txtMessage2.get()) t->SetText("");
    if (auto* plug = imgPlugTrans.get()) {
        plug->transform().SetLocalPosition(offline ? engine::Vector3(-0.9f, -0.65f, 0.0f)
                                                   : engine::Vector3(-0.51f, -0.62f, 0.0f));
    }
    if (auto* t = txtShortCode.get()) t->SetText(offline ? std::string(kOffline) : shortCode);
}

}  // namespace ui
