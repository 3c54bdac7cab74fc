/*
 * Assembles the lobby's video player from three linked parts: the manager object, the sphere that
 * carries the picture, and a play/pause button on its own canvas. Build gives the manager
 * references to the sphere and the button and wakes it only at the end. The sphere hangs from the
 * centre eye anchor and the canvas from the rig's CardboardCameraPrefab, so a turn of the head
 * affects them differently.
 */
#include "app/LobbyVideoRig.h"

#include "app/VideoButtonIcons.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "platform/AudioSource.h"
#include "platform/VideoPlayer.h"
#include "viewer/VR_SkyMesh.h"
#include "viewer/VideoEyeLayout.h"
#include "viewer/VideoSphereGeometry.h"

namespace app {

namespace {

using engine::SceneObject;
using VF = viewer::Video3dManager::VideoFormat;

SceneObject& UiChild(engine::Engine& engine, SceneObject& parent, const char* name, float size) {
    SceneObject& o = engine.CreateObject(name, &parent);
    o.SetLayer(engine::Layers::UI);
    engine::RectTransform::Ensure(o).sizeDelta = {size, size};
    return o;
}

}  // namespace

viewer::Video3dManager& LobbyVideoRig::Build(engine::Engine& engine, const device::PhoneViewerRig& rig,
                                             float farClip) {
    SceneObject& object = engine.CreateObject("Video3dManager");
    object.SetActive(false);  // wakes once every field is set
    object.AddComponent<platform::VideoPlayer>();
    object.AddComponent<platform::AudioSource>();
    auto& manager = object.AddComponent<viewer::Video3dManager>();
    manager.projMode = viewer::Video3dManager::ProjectionMode::MAT;
    manager.mat_LR_mono360 = viewer::VideoEyeLayout::MakeMaterial(VF::vt_mono360);
    manager.mat_LR_3dv = viewer::VideoEyeLayout::MakeMaterial(VF::vt_3dv);
    manager.mat_LR_1803dh = viewer::VideoEyeLayout::MakeMaterial(VF::vt_180x180_3dh);

    // Centred between the eyes, so each eye sees its own picture of the same sphere.
    SceneObject& sphere = engine.CreateObject("sphereLR", rig.wrapper->CB_CenterAnchor.get());
    sphere.SetLayer(engine::Layers::UI);
    // With the lobby's far clip of 1000 the radius is 0.9 x 1000 = 900, which puts the video in
    // front of the eye skies at 950 and well past the UI camera's reach of 200.
    sphere.AddComponent<engine::MeshFilter>(viewer::VideoSphereGeometry::BuildSphere(
        kSphereFarFraction * farClip, kSphereLongitudeSegments, kSphereLatitudeSegments));
    sphere.AddComponent<viewer::VR_SkyMesh>();
    manager.sphereLR = &sphere;
    // The renderer starts with the stacked stereo material; the manager holds all three materials
    // and this renderer.
    manager.sphereMeshLR = &sphere.AddComponent<engine::MeshRenderer>(manager.mat_LR_3dv);

    // The button turns with the rig (a render's starting direction) but not
    // with the head, so it waits low ahead of where the user was turned to face.
    SceneObject& canvasObject = engine.CreateObject("Canvas_VideoControls", rig.wrapper->CardboardCameraPrefab.get());
    canvasObject.SetLayer(engine::Layers::UI);
    // With 1.3 down and 1.5 ahead the button is about 1.98 away and 41 degrees below the horizon.
    // Using the same vector as the look direction tilts the canvas by that angle, so it squarely
    // faces the eye.
    const engine::Vector3 place(0.0f, -kButtonBelow, kButtonAhead);
    canvasObject.transform().SetLocalPosition(place);
    canvasObject.transform().SetLocalRotation(engine::Quat::LookRotation(place, engine::Vec3::Up));
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    // This canvas is made after the rig, so it was not in the list the rig was built from and
    // needs its camera and its UI_Canvas entry set here.
    canvas.worldCamera = rig.uiCamera;
    rig.wrapper->UI_Canvas.emplace_back(&canvas);
    canvasObject.AddComponent<engine::GraphicRaycaster>();

    SceneObject& buttonObject = UiChild(engine, canvasObject, "btnPlayPause", kButtonSize);
    auto& backdrop = buttonObject.AddComponent<engine::Image>();
    backdrop.color = engine::Color{0.0f, 0.0f, 0.0f, 0.55f};
    manager.btnPlayPause = &buttonObject.AddComponent<engine::Button>();
    // The group sits on the parent of the icon, so one alpha fades backdrop and icon together.
    manager.cgBtnPlayPause = &buttonObject.AddComponent<engine::CanvasGroup>();
    SceneObject& iconObject = UiChild(engine, buttonObject, "imgInnerIcon", kIconSize);
    auto& icon = iconObject.AddComponent<engine::Image>();
    icon.raycastTarget = false;  // the backdrop takes the gaze for the whole button
    manager.imgInnerIcon = &icon;
    manager.sprPlay = VideoButtonIcons::Play();
    manager.sprPause = VideoButtonIcons::Pause();

    object.SetActive(true);
    return manager;
}

}  // namespace app
