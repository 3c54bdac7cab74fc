/*
 * Holds the chosen scale, frequency and foveation level in fields, and disables the buttons that
 * would choose nothing new. Setup takes the device's present scale as the starting point. A scale
 * step changes the field, refreshes the buttons and then writes the field to the device.
 */
#include "ui/VR_Gui_Debug.h"

#include "content/FloatText.h"
#include "engine/Button.h"
#include "platform/DeviceServices.h"
#include "platform/XrDevice.h"
#include "ui/LiteralText.h"

namespace ui {

namespace {

constexpr float kScaleStep = 0.5f;
constexpr float kMinScale = 0.5f;

void Interactive(const engine::Handle<engine::Button>& button, bool on) {
    if (auto* b = button.get()) b->SetInteractable(on);
}

}  // namespace

void VR_Gui_Debug::Start() { SetFFR(1); }

void VR_Gui_Debug::SetFFR(std::int32_t mode) {
    // Values other than 1, 2 and 3 fall back to 0, so exactly one of the four conditions below is
    // false and only the chosen level's button is disabled.
    foveationLevel = mode == 1 || mode == 2 || mode == 3 ? mode : 0;
    Interactive(btnFFVOff, foveationLevel != 0);
    Interactive(btnFFVLow, foveationLevel != 1);
    Interactive(btnFFVMed, foveationLevel != 2);
    Interactive(btnFFVHigh, foveationLevel != 3);
}

void VR_Gui_Debug::Setup() {
    if (platform::XrDevice* xr = platform::DeviceServices::Current().xr) renderScale = xr->eyeTextureResolutionScale();
    RefreshUI();
}

void VR_Gui_Debug::RefreshUI() {
    Interactive(btnPos, renderScale < maxScale);
    Interactive(btnNeg, renderScale > kMinScale);
    ShowLiteral(txtRenderScale.get(), content::FloatToText(renderScale));
    const bool at60 = displayFreq == 60.0f;
    Interactive(btn60Hz, !at60);
    Interactive(btn72Hz, at60);
}

void VR_Gui_Debug::ApplyScale() const {
    if (platform::XrDevice* xr = platform::DeviceServices::Current().xr) xr->SetEyeTextureResolutionScale(renderScale);
}

void VR_Gui_Debug::RenderScaleIncrease() {
    // Starting at 1.0, five steps reach 3.5, where this test fails and the value stays. Halves are
    // exact in a float, so no rounding error builds up on the way.
    if (renderScale < maxScale) {
        renderScale += kScaleStep;
        ShowLiteral(txtRenderScale.get(), content::FloatToText(renderScale));
    }
    RefreshUI();
    ApplyScale();
}

void VR_Gui_Debug::RenderScaleDecrease() {
    if (renderScale > kMinScale) {
        renderScale -= kScaleStep;
        ShowLiteral(txtRenderScale.get(), content::FloatToText(renderScale));
    }
    RefreshUI();
    ApplyScale();
}

void VR_Gui_Debug::DisplayFrequency60() {
    displayFreq = 60.0f;
    Interactive(btn60Hz, false);
    Interactive(btn72Hz, true);
}

void VR_Gui_Debug::DisplayFrequency72() {
    displayFreq = 72.0f;
    Interactive(btn72Hz, false);
    Interactive(btn60Hz, true);
}

void VR_Gui_Debug::ApplyChanges() { ApplyScale(); }

}  // namespace ui
