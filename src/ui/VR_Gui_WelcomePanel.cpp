/*
 * Fills the panel's texts: Start writes the title, and UpdateUI can be called again for each new
 * code, an empty one meaning offline.
 */
#include "ui/VR_Gui_WelcomePanel.h"

#include "content/Configuration.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "ui/LiteralText.h"

namespace ui {

void VR_Gui_WelcomePanel::Start() {
    if (!recTrans) recTrans = GetComponent<engine::RectTransform>();
    ShowLiteral(txtTitle.get(), content::Configuration::TEXT_PANEL_WELCOME_TITLE_V2);
}

void VR_Gui_WelcomePanel::UpdateUI(const std::string& shortCode) {
    const bool offline = shortCode.empty();
    ShowLiteral(txtMessage1.get(), offline ? content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_2_1
                                           : content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_1_1);
    // Cleared in both cases, so that no text set earlier stays under the first message.
    ShowLiteral(txtMessage2.get(), "");
    if (auto* plug = imgPlugTrans.get()) {
        // Each message has its own place for the plug image, so both must change together.
        plug->transform().SetLocalPosition(offline ? engine::Vector3(-0.9f, -0.65f, 0.0f)
                                                   : engine::Vector3(-0.51f, -0.62f, 0.0f));
    }
    ShowLiteral(txtShortCode.get(), offline ? std::string(kOffline) : shortCode);
}

}  // namespace ui
