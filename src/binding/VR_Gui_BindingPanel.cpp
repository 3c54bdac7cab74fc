/*
 * Fills the panel's texts, plug picture and spinner from a binding state and the device records.
 * UpdateUI does this through HideBindingInfo, ShowAccount and PlacePlug, and shares isFirstLoad
 * with ResetFirstLoadFlag. BINDING is drawn at once, NOTCONNECTED and BOUND only after the delay,
 * and other states leave the panel as it stands.
 */
#include "binding/VR_Gui_BindingPanel.h"

#include "content/Configuration.h"
#include "engine/SceneObject.h"

namespace binding {

namespace {

using content::Configuration;

void Set(const engine::Handle<engine::Text>& text, std::string value) {
    // A handle that gives null is skipped, so the other texts are still set when one is not
    // linked.
    if (auto* target = text.get()) target->SetText(std::move(value));
}

std::string Bold(const std::string& text) { return "<b>" + text + "</b>"; }

}  // namespace

void VR_Gui_BindingPanel::HideBindingInfo() {
    if (auto* target = cg_imgPlug.get()) target->SetAlpha(0.0f);
    Set(txtAccount, "");
    Set(txtName, "");
    Set(txtOwner, "");
    Set(txtDeviceName, "");
}

void VR_Gui_BindingPanel::ShowAccount(const BindingDeviceIdentifier& bdi) {
    Set(txtAccount, "Account: ");
    Set(txtName, "Device: ");
    Set(txtOwner, Bold(bdi.owner));
    Set(txtEmail, Configuration::TEXT_PANEL_BIND_EMAIL_BOUND_V2);
    if (auto* target = cg_imgPlug.get()) target->SetAlpha(1.0f);
}

void VR_Gui_BindingPanel::PlacePlug(const engine::Vector3& position) {
    if (auto* target = imgPlugTrans.get()) target->transform().SetLocalPosition(position);
}

engine::Routine VR_Gui_BindingPanel::UpdateUI(VRBH_State state, std::shared_ptr<BindingDeviceIdentifier> bdi,
                                              float delay, std::shared_ptr<BindingDeviceIdentifier> bdi2) {
    engine::Handle<VR_Gui_BindingPanel> self(this);
    if (state == VRBH_State::BINDING) {
        // The connecting view is drawn once; later BINDING calls leave the panel unchanged until
        // ResetFirstLoadFlag sets the flag again.
        if (!isFirstLoad) co_return;
        Set(txtTitle, Configuration::TEXT_PANEL_BIND_TITLE_CONNECTING);
        Set(txtEmail, "");
        Set(txtMessage, "");
        Set(txtShortCode, "");
        HideBindingInfo();
        if (auto* target = spinner.get()) target->FadeIn();
        isFirstLoad = false;
        co_return;
    }

    co_await engine::WaitForSeconds(delay);
    // The component may be gone after the wait, so self is tested before any member is touched.
    // The routine holds its own shared_ptr copies, which keep both records alive meanwhile.
    if (!self || !bdi) co_return;

    if (state == VRBH_State::NOTCONNECTED) {
        ShowAccount(*bdi);
        Set(txtTitle, Configuration::TEXT_PANEL_BIND_TITLE_NOTCONNECTED_V2);
        Set(txtMessage, Configuration::TEXT_PANEL_BIND_DESC_NC_V2_1);
        Set(txtShortCode, "");
        PlacePlug({0.0f, -0.9f, 0.0f});
        if (auto* target = spinner.get()) target->FadeOut();
    } else if (state == VRBH_State::BOUND && bdi2) {
        ShowAccount(*bdi);
        Set(txtTitle, Configuration::TEXT_PANEL_BIND_TITLE_BOUND_V2);
        Set(txtMessage, Configuration::TEXT_PANEL_BIND_DESC_BOUND_V2_1);
        // An empty friendly name falls back to the model, so a model "M1" without one shows as "M1
        // - AC" in bold.
        const std::string& model = bdi->friendly_model.empty() ? bdi->model : bdi->friendly_model;
        Set(txtDeviceName, Bold(model + " - " + "AC"));
        Set(txtShortCode, bdi2->shortCode);
        PlacePlug({-0.54f, -0.75f, 0.0f});
        if (auto* target = spinner.get()) target->FadeOut();
    }
}

}  // namespace binding
