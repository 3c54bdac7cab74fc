/*
 * Runs the spotlight as a chain of coroutines: Transition darkens the view, turns the overlay and
 * the rig, brings the view back and then starts two independent fades. The overlay and ring alphas
 * live in the colour fields and are pushed to the materials on each change. With the default times
 * the fades begin about 2.5 seconds after the start (0.25 + 1 + 0.25 + 1).
 */
#include "poi/VR_Gui_Spotlight.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "poi/PoiMath.h"

namespace poi {

void VR_Gui_Spotlight::Start() {
    clearColor = engine::Color{0, 0, 0, 0};
    backgroundColor.a = backgroundStartAlpha;
    ringColor.a = ringStartAlpha;
    if (SpotlightFocus) {
        // The materials get the clear colour while the fields already hold the start alphas, so
        // nothing shows until Setup pushes them.
        SpotlightFocus->SetColor("_Color", clearColor);
        SpotlightFocus->SetColor("_RingColor", clearColor);
    }
    if (SpotlightBlack) SpotlightBlack->SetColor("_Color", clearColor);
}

void VR_Gui_Spotlight::SetOverlayAlpha(float alpha) {
    backgroundColor.a = alpha;
    if (SpotlightFocus) SpotlightFocus->SetColor("_Color", backgroundColor);
    if (SpotlightBlack) SpotlightBlack->SetColor("_Color", backgroundColor);
}

void VR_Gui_Spotlight::SetRingAlpha(float alpha) {
    ringColor.a = alpha;
    if (SpotlightFocus) SpotlightFocus->SetColor("_RingColor", ringColor);
}

// Undoes the previous run, whose fades lowered both alphas and deactivated faceRoot.
void VR_Gui_Spotlight::Setup() {
    SetOverlayAlpha(backgroundStartAlpha);
    SetRingAlpha(ringStartAlpha);
    if (auto* root = faceRoot.get()) root->SetActive(true);
}

void VR_Gui_Spotlight::StartSpotlight(const engine::Vector3& targetRot) {
    if (!std::isfinite(targetRot.x) || !std::isfinite(targetRot.y) || !std::isfinite(targetRot.z)) return;
    // A new target replaces a transition still under way, so two do not turn the rig in turn.
    StopCoroutine(spotlightTransition);
    spotlightTransition = StartCoroutine(Transition(targetRot));
}

engine::Routine VR_Gui_Spotlight::Transition(engine::Vector3 targetRot) {
    if (auto* rig = VR_CameraRig.get()) rig->ScreenFade(fadeInOutTime, viewer::ScreenFadeMode::FadeOut, false);
    co_await engine::WaitForSeconds(fadeInOutTime);
    Setup();
    transform().SetRotation(engine::Quat::Euler(targetRot.x, targetRot.y, 0.0f));
    if (auto* rig = VR_CameraRig.get()) {
        // The rig takes the yaw alone, while the overlay above takes pitch and yaw; pitching the
        // rig would tilt the user's horizon.
        if (engine::Transform* root = rig->prefabTransform()) root->SetRotation(engine::Quat::Euler(0, targetRot.y, 0));
        rig->Recenter();
    }
    co_await engine::WaitForSeconds(fadeInOutHoldTime);
    if (auto* rig = VR_CameraRig.get()) rig->ScreenFade(fadeInOutTime, viewer::ScreenFadeMode::FadeIn, true);
    co_await engine::WaitForSeconds(fadeInOutTime);
    co_await engine::WaitForSeconds(spotlightHoldTime);
    // Fades left from an earlier spotlight would otherwise write the same alphas as the new ones.
    StopCoroutine(spotlightFade);
    StopCoroutine(ringFade);
    spotlightFade = StartCoroutine(OverlayFade());
    ringFade = StartCoroutine(RingFade());
}

engine::Routine VR_Gui_Spotlight::OverlayFade() {
    float t = 0.0f;
    while (t < spotlightFadeTime) {
        co_await engine::WaitForEndOfFrame{};
        t += static_cast<float>(engine::Time::deltaTime());
        // The last step can overshoot: 1.24 plus a frame of 0.02 passes 1.26 for a fade of 1.25
        // seconds.
        SetOverlayAlpha(SpotlightFade(backgroundStartAlpha, t, spotlightFadeTime));
    }
}

engine::Routine VR_Gui_Spotlight::RingFade() {
    isTransitioning = true;
    float t = 0.0f;
    while (t < ringFadeTime) {
        co_await engine::WaitForEndOfFrame{};
        t += static_cast<float>(engine::Time::deltaTime());
        SetRingAlpha(SpotlightFade(ringStartAlpha, t, ringFadeTime));
    }
    isTransitioning = false;
    // The ring fade hides the root for both, so ringFadeTime must not be shorter than
    // spotlightFadeTime or the overlay would be cut off.
    if (auto* root = faceRoot.get()) root->SetActive(false);
}

}  // namespace poi
