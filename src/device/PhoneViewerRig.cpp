/*
 * Assembles the scene objects, cameras and links of the phone-viewer rig and returns plain
 * pointers to the parts a caller needs. Build works from the top down, since each object is
 * created under an existing parent, and then hands the pieces to the VR_SDKWrapper. The engine
 * creates the objects, so the returned pointers are good only while those objects exist. Switching
 * the root on must stay the last step, because the wrapper's Awake reads the rig links, UI camera
 * and canvas list filled in just before.
 */
#include "device/PhoneViewerRig.h"

#include "device/VR_SDKWrapper.h"
#include "device/VR_ScreenFade.h"
#include "engine/Layers.h"
#include "platform/StereoController.h"
#include "platform/StereoKit.h"

namespace device {

namespace {

engine::SceneObject& Child(engine::Engine& engine, engine::SceneObject& parent, const char* name) {
    return engine.CreateObject(name, &parent);
}

engine::Camera& EyeCamera(engine::SceneObject& object, engine::CameraEye eye, std::uint32_t mask) {
    auto& camera = object.AddComponent<engine::Camera>();
    camera.stereoEye = eye;
    camera.cullingMask = mask;
    return camera;
}

}  // namespace

PhoneViewerRig PhoneViewerRig::Build(engine::Engine& engine, const std::vector<engine::Canvas*>& canvases,
                                     engine::SceneObject* parent) {
    using engine::Layers::MaskOf;
    PhoneViewerRig rig;
    engine::SceneObject& root = engine.CreateObject("VR_CameraRig", parent);
    root.SetActive(false);
    rig.root = &root;

    engine::SceneObject& headsetRig = Child(engine, root, "OVRCameraRig");
    engine::SceneObject& phoneRig = Child(engine, root, "CardboardCamera");
    // The eye height sits on the phone rig rather than on "Head", whose own pose is overwritten by
    // tracking and would lose the offset.
    phoneRig.transform().SetLocalPosition({0.0f, kEyeHeight, 0.0f});
    auto& controller = phoneRig.AddComponent<platform::StereoController>();
    engine::SceneObject& head = Child(engine, phoneRig, "Head");
    controller.head = head;
    engine::SceneObject& center = Child(engine, head, "CenterEye");
    center.SetTag("MainCamera");
    // The main camera: where the head looks from; it draws and clears nothing.
    auto& centerCamera = EyeCamera(center, engine::CameraEye::Center, 0);
    centerCamera.clearFlags = engine::CameraClearFlags::Nothing;
    centerCamera.depth = -1.0f;
    engine::SceneObject& centerLeft = Child(engine, center, "CenterLeftEye");
    engine::SceneObject& centerRight = Child(engine, center, "CenterRightEye");

    // Only the lens separation is read from this profile, so an empty screen size will do. A
    // separation of 0.06 m, for example, would put the eyes at -0.03 and +0.03.
    const float halfSeparation =
        platform::StereoKit::BuiltInProfile(platform::ViewerType::CardboardJun2014, {}).lenses.separation * 0.5f;
    // Each eye sees everything but the other eye's sky: the lobby's panels and menu on "UI" too.
    const std::uint32_t world = engine::Layers::Everything;
    engine::SceneObject& left = Child(engine, center, "LeftEye");
    left.transform().SetLocalPosition({-halfSeparation, 0.0f, 0.0f});
    // Clearing one bit of the full mask hides one layer: an "RSky" object is left to the right
    // eye's camera and an "LSky" object to the left's, so each eye can have its own sky.
    rig.leftCamera = &EyeCamera(left, engine::CameraEye::Left, world & ~MaskOf(engine::Layers::RSky));
    rig.leftFade = &left.AddComponent<VR_ScreenFade>();
    engine::SceneObject& right = Child(engine, center, "RightEye");
    right.transform().SetLocalPosition({halfSeparation, 0.0f, 0.0f});
    rig.rightCamera = &EyeCamera(right, engine::CameraEye::Right, world & ~MaskOf(engine::Layers::LSky));
    rig.rightFade = &right.AddComponent<VR_ScreenFade>();

    engine::SceneObject& ui = Child(engine, center, "UICamera");
    rig.uiCamera = &EyeCamera(ui, engine::CameraEye::Center, MaskOf(engine::Layers::UI));
    // Clearing depth but not colour keeps the picture already drawn, while the panels aren't
    // hidden by the depth of the world behind them.
    rig.uiCamera->clearFlags = engine::CameraClearFlags::Depth;
    rig.uiCamera->depth = 1.0f;

    auto& wrapper = root.AddComponent<VR_SDKWrapper>();
    wrapper.OVRCameraRigPrefab = headsetRig;
    wrapper.CardboardCameraPrefab = phoneRig;
    wrapper.CB_UI_Camera = *rig.uiCamera;
    wrapper.CB_HeadPose = head;
    wrapper.CB_CenterAnchor = center;
    wrapper.CB_CenterLeftAnchor = centerLeft;
    wrapper.CB_CenterRightAnchor = centerRight;
    wrapper.CB_CenterCamera = centerCamera;
    wrapper.CB_LeftAnchor = left;
    wrapper.CB_RightAnchor = right;
    // The canvases are only recorded here. The wrapper's Awake gives them their camera when the
    // root is switched on.
    for (engine::Canvas* c : canvases) wrapper.UI_Canvas.emplace_back(c);
    rig.wrapper = &wrapper;
    root.SetActive(true);
    return rig;
}

}  // namespace device
