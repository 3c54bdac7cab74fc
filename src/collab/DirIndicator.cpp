/*
 * Works out each frame where an arrow and its label sit on screen to point at an off-screen
 * object, and moves them there. LateUpdate projects the component's position to viewport
 * coordinates, PlaceDirIndicator turns these into an angle and two points on circles, and the
 * points are put back into the world just past the near plane. Label length and scale feed the
 * insets, which RecomputeInsets must refresh after either changes. Text and scale changes are
 * finished at the end of the frame through coroutines.
 */
#include "collab/DirIndicator.h"

#include <algorithm>
#include <cmath>

#include "collab/VR_Gui_DirIndText.h"
#include "engine/Camera.h"
#include "engine/Engine.h"

namespace collab {

// Longer labels get larger steps, up to 15 characters. "Presenter" has 9, so thresholds 0.04 and
// 0.08 give steps 0.024 and 0.048; the base does not depend on the length.
DirInsets DirIndicatorInsets(float base, float thres1, float thres2, std::size_t labelLength) {
    // Float math: n / 15 in integers would give 0 below 15 characters.
    const float n = static_cast<float>(std::min<std::size_t>(labelLength, 15));
    return DirInsets{base, thres1 * n / 15.0f, thres2 * n / 15.0f};
}

DirPlacement PlaceDirIndicator(const engine::Vector3& v, float xClamp, float yClamp, float zClamp, float radius,
                               const DirInsets& insets) {
    // At depth exactly 0 neither branch below runs. LateUpdate passes (0.5, 0.5) then, so the
    // angle is 0 and the arrow points straight up.
    DirPlacement out;
    if (v.x >= -xClamp && v.x <= 1 + xClamp && v.y >= -yClamp && v.y <= 1 + yClamp && v.z > zClamp) {
        out.inView = true;
        return out;
    }
    const float d = std::fabs(v.x - 0.5f);
    // With d = 0 the ratio is undefined: straight up or down by the offset's sign.
    auto ratio = [d](float c) { return d > 0 ? c / d : (c > 0 ? 1.0f : c < 0 ? -1.0f : 1.0f); };
    float xp = v.x, yp = v.y;
    if (v.z > 0) {
        // Clamping to d keeps the ratio within -1 to 1. For (2, 1, 5), d is 1.5 and c is 0.5, so
        // yp is about 0.67 and xp is 0.99, an angle of about 71 degrees.
        const float c = v.y >= 0 ? std::clamp(v.y - 0.5f, 0.0f, d) : std::clamp(v.y, -d, 0.0f);
        yp = std::clamp(ratio(c) * 0.5f + 0.5f, yClamp, 1 - yClamp);
        xp = std::clamp(v.x, xClamp, 1 - xClamp);
    } else if (v.z < 0) {
        const float c = v.y >= 0 ? std::clamp(v.y, 0.0f, d) : std::clamp(v.y, -d, 0.0f);
        yp = 0.5f - ratio(c) * 0.5f;
        // Dividing by a negative depth mirrors x, so 1 - v.x puts a point behind the camera back
        // on its own side.
        xp = std::clamp(1 - v.x, xClamp, 1 - xClamp);
    }
    // Taking x first measures the angle from straight up, so sin gives the horizontal part and cos
    // the vertical one below.
    const float A = std::atan2(xp - 0.5f, yp - 0.5f);
    const float a = std::fabs(A * 57.29578f);
    // The inset grows from base at the top to base + step1 + step2 at 90 degrees and shrinks again
    // towards the bottom, which keeps a wide label clear of the arrow at the sides.
    float inset = 0;
    if (a < 45) inset = insets.base + insets.step1 * a / 45;
    else if (a < 90) inset = insets.base + insets.step1 + insets.step2 * (a - 45) / 45;
    else if (a < 135) inset = insets.base + insets.step1 + insets.step2 - insets.step2 * (a - 90) / 45;
    else if (a < 180) inset = insets.base + insets.step1 - insets.step1 * (a - 135) / 45;
    out.angle = A;
    out.arrow = {0.5f + 0.5f * radius * std::sin(A), 0.5f + 0.5f * radius * std::cos(A)};
    const float r = radius - inset;
    out.label = {0.5f + 0.5f * r * std::sin(A), 0.5f + 0.5f * r * std::cos(A)};
    return out;
}

void DirIndicator::Start() {
    if (!indicatorPrefab.empty())
        if (auto* o = engine().Instantiate(indicatorPrefab)) indicator = engine::Handle<engine::SceneObject>(o);
    if (!indicatorTextPrefab.empty())
        if (auto* o = engine().Instantiate(indicatorTextPrefab)) indicatorText = engine::Handle<engine::SceneObject>(o);
    // These starting scales are what DelaySetScale multiplies, so repeated scaling does not
    // compound.
    localInitScale = gameObject().transform().localScale();
    if (indicator) indicatorInitScale = indicator->transform().localScale();
    if (indicatorText) indicatorTextInitScale = indicatorText->transform().localScale();
}

void DirIndicator::RecomputeInsets() {
    const DirInsets i = DirIndicatorInsets(O_DIR_BASE_THRES_S, O_DIR_THRES_1_S, O_DIR_THRES_2_S, txtName.size());
    oDirBaseThres = i.base;
    oDirThres1 = i.step1;
    oDirThres2 = i.step2;
}

void DirIndicator::UpdateDirIndText(const std::string& s) {
    txtName = s;
    queueSetString = true;
    StartCoroutine(DelaySetIndicatorText(s));
    RecomputeInsets();
}

// The text is taken by value because the coroutine outlives the caller's string.
engine::Routine DirIndicator::DelaySetIndicatorText(std::string s) {
    co_await engine::WaitForEndOfFrame{};
    if (indicatorText) {
        ShowLabel(s);
        queueSetString = false;
    }
}

void DirIndicator::ShowLabel(const std::string& s) {
    labelText = s;
    if (auto* holder = indicatorText ? indicatorText->GetComponent<VR_Gui_DirIndText>() : nullptr)
        if (holder->name) holder->name->SetText(s);
}

void DirIndicator::SetScale(float scale) { StartCoroutine(DelaySetScale(scale)); }

engine::Routine DirIndicator::DelaySetScale(float scale) {
    // Waiting for the end of the frame lets a caller set the scale right after creating the
    // object, before Start has stored the initial scales.
    co_await engine::WaitForEndOfFrame{};
    gameObject().transform().SetLocalScale(localInitScale * scale);
    if (auto* p_ = indicator.get()) p_->transform().SetLocalScale(indicatorInitScale * scale);
    if (auto* p_ = indicatorText.get()) p_->transform().SetLocalScale(indicatorTextInitScale * scale);
    O_DIR_BASE_THRES_S = O_DIR_BASE_THRES * scale;
    O_DIR_THRES_1_S = O_DIR_THRES_1 * scale;
    O_DIR_THRES_2_S = O_DIR_THRES_2 * scale;
    RecomputeInsets();
}

void DirIndicator::LateUpdate() {
    // Covers a label object that did not exist yet when the delayed update ran; the flag stays set
    // until one of the two paths shows the text.
    if (queueSetString && indicatorText) {
        queueSetString = false;
        ShowLabel(txtName);
    }
    engine::Camera* cam = engine::Camera::main(engine());
    if (!cam || !indicator || !indicatorText) return;
    // Viewport of the camera: x, y in [0, 1] across the view, z the depth.
    const engine::Transform& ct = cam->gameObject().transform();
    const engine::Vector3 local = engine::Quat::Inverse(ct.rotation()) * (gameObject().transform().position() - ct.position());
    const float tanHalf = std::tan(glm::radians(cam->fieldOfView * 0.5f));
    const float aspect = cam->aspect() > 0 ? cam->aspect() : 1.0f;
    engine::Vector3 viewport(0.5f, 0.5f, local.z);
    if (local.z != 0) {
        viewport.x = 0.5f + 0.5f * local.x / (local.z * tanHalf * aspect);
        viewport.y = 0.5f + 0.5f * local.y / (local.z * tanHalf);
    }
    const DirPlacement p = PlaceDirIndicator(viewport, xClampOffset, yClampOffset, zClampOffset, cirCenterOffset,
                                             DirInsets{oDirBaseThres, oDirThres1, oDirThres2});
    indicator->SetActive(!p.inView);
    indicatorText->SetActive(!p.inView);
    if (p.inView) return;
    // Anything nearer than the near plane would be clipped, so both objects sit slightly beyond
    // it.
    const float depth = cam->nearClipPlane + zClampOffset;
    // The inverse of the projection above, at a fixed depth.
    auto toWorld = [&](const engine::Vector2& vp) {
        const engine::Vector3 l((vp.x - 0.5f) * 2 * depth * tanHalf * aspect, (vp.y - 0.5f) * 2 * depth * tanHalf, depth);
        return ct.position() + ct.rotation() * l;
    };
    indicator->transform().SetPosition(toWorld(p.arrow));
    indicatorText->transform().SetPosition(toWorld(p.label));
    const engine::Quaternion face = ct.rotation();
    indicatorText->transform().SetRotation(face);
    indicator->transform().SetRotation(face * engine::Quat::AngleAxis(p.angle * 57.29578f, {0, 0, 1}));
}

// The arrow and label are separate objects and LateUpdate no longer runs to hide them.
void DirIndicator::OnDisable() {
    if (auto* p_ = indicator.get()) p_->SetActive(false);
    if (auto* p_ = indicatorText.get()) p_->SetActive(false);
}

void DirIndicator::OnDestroy() {
    if (auto* o = indicator.get()) engine().Destroy(*o);
    if (auto* o = indicatorText.get()) engine().Destroy(*o);
}

}  // namespace collab
