/*
 * Independent components that read scene state and pass it on to a log, a line, a material or a
 * public field. Those working through handles look them up again each frame and skip the frame
 * when a target is gone. Values needed once are settled in Start.
 */
#include "devtools/DebugViews.h"

#include <cmath>

#include "devtools/ColorHSV.h"
#include "devtools/DevInput.h"
#include "devtools/DevText.h"
#include "devtools/LineRendererMesh.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"

namespace devtools {

void DebugLaserRay::Update() {
    auto* rig = VR_CameraRig.get();
    auto* line = lr.get();
    if (!rig || !line) return;
    engine::Transform* head = rig->headPose();
    if (!head) return;
    // Only the head's direction counts: moving it without turning leaves the point where it is.
    line->SetPosition(1, engine::Vec3::Zero + head->forward() * 1000.0f);
}

void DebugTransform::Start() {
    if (displayName.empty()) displayName = gameObject().name();
}

void DebugTransform::Update() {
    const engine::Transform& t = transform();
    engine::Debug::Log(displayName + " T: " + VectorText(t.position()) + " | " + VectorText(t.eulerAngles()));
    engine::Debug::Log(displayName + " LT: " + VectorText(t.localPosition()) + " | " +
                       VectorText(t.localEulerAngles()) + " | " + VectorText(t.localScale()));
}

void Debug_MirrorSkybox::Start() {
    if (auto* mine = GetComponent<engine::MeshRenderer>()) mySkyBox = engine::Handle<engine::MeshRenderer>(mine);
}

void Debug_MirrorSkybox::Update() {
    auto* mine = mySkyBox.get();
    auto* other = otherSkybox.get();
    if (!mine || !other || mine == other) return;
    // Copied each frame so that a later change of materials on the other sky shows here too.
    mine->sharedMaterials = other->sharedMaterials;
}

void LookAt::Start() {
    engine::Camera* camera = engine::Camera::main(engine());
    // Start runs once, so without a main camera at that moment the object stays unturned.
    if (!camera) return;
    transform().LookAt(camera->transform().position(), engine::Vec3::Up);
    transform().Rotate({0.0f, 180.0f, 0.0f});
}

void testhmdpresent::Update() {
    auto* camera = cameraTrans.get();
    if (!camera) return;
    v1 = camera->transform().eulerAngles();
    v2 = camera->transform().localEulerAngles();
}

void RandomMatCol::Start() { Recolour(); }

void RandomMatCol::Update() {
    if (PrimaryMousePressed()) Recolour();
}

void RandomMatCol::Recolour() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    auto material = renderer->material();
    if (!material) return;
    // Both ends of the range can come up.
    std::uniform_real_distribution<float> hue(0.0f, std::nextafter(360.0f, 361.0f));
    // Full saturation and value leave only the hue to vary: 120 gives pure green.
    material->SetColor(ColorHSV::GetRandomColor(hue(random), 1.0f, 1.0f));
}

float deletemecalc::Probability(float inclusion, float set, int times) {
    // The chance of missing one draw, raised to the number of draws, is the chance of missing them
    // all; the rest is a hit. With 1 marked in 2 and 3 draws that is 1 − 0.125 = 0.875.
    return 1.0f - std::pow((set - inclusion) / set, static_cast<float>(times));
}

void deletemecalc::Update() { prob = Probability(inclusion, set, times); }

}  // namespace devtools
