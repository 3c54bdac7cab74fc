/*
 * Builds a complete scene in memory and lets a test drive it by hand, with a manual clock and with
 * a rig and a room client that record what they are asked to do. The PoiScene constructor creates
 * the objects first, hands them to BuildPointsOfInterest, and then looks up the manager and runs
 * one frame. From there a test fills in the hall or garden render, calls Rise to play a finished
 * load and Step to let time pass. The manager, the markup evaluator and the network manager hold
 * static state, which the fixture clears so that tests do not affect each other.
 */
#pragma once
// A small scene for the points of interest: a catalogue with one experience
// of two scene groups, a recording rig, a main camera at the eye point, and
// the evaluators, panels and templates as the app assembles them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collab/VRCollabNetworkManager.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "support/RecordingRoomClient.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "poi/MarkupEvaluator.h"
#include "poi/PoiTemplates.h"
#include "poi/SpotEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "viewer/CameraRig.h"
#include "viewer/VREMaster.h"

namespace poitest {

// Head, left eye and centre eye all share the rig's own transform, so moving the component moves
// them together. Only the right eye is an object of its own.
class RecordingRig : public engine::Component, public viewer::CameraRig {
public:
    int recenters = 0;
    // Modes are kept in the order of the calls; the other two arguments of ScreenFade are dropped.
    std::vector<viewer::ScreenFadeMode> fades;
    // Until this is set, rightEyeAnchor returns null.
    engine::Handle<engine::SceneObject> rightEye;
    engine::Transform* prefabTransform() override { return &transform(); }
    engine::Transform* headPose() override { return &transform(); }
    // This follows the rig's rotation while the initial orientation stays identity, so turning the
    // rig reads as a head turned away from its starting pose.
    engine::Quaternion headPoseOrientation() const override { return transform().rotation(); }
    engine::Quaternion headPoseInitialOrientation() const override { return engine::Quat::Identity(); }
    engine::Transform* leftEyeAnchor() override { return &transform(); }
    engine::Transform* rightEyeAnchor() override { return rightEye ? &rightEye->transform() : nullptr; }
    engine::Transform* centerEyeAnchor() override { return &transform(); }
    engine::Camera* UI_Camera() override { return nullptr; }
    void Recenter() override { ++recenters; }
    void ScreenFade(float, viewer::ScreenFadeMode mode, bool) override { fades.push_back(mode); }
    viewer::DeviceOrientation deviceOrientation() const override { return viewer::DeviceOrientation::Unknown; }
};

// Only the slug is set. The object is shared with the catalogue, so spots or markups that a test
// adds later through its own pointer are seen there too.
inline std::shared_ptr<content::FPRV2> Render(const std::string& slug) {
    auto fpr = std::make_shared<content::FPRV2>();
    fpr->slug = slug;
    return fpr;
}

// Base for tests that need the whole assembly. The raw pointers it offers refer to objects owned
// by the engine member and are valid only as long as that lives.
class PoiScene : public ::testing::Test {
protected:
    PoiScene() {
        // Resetting here as well as in the destructor covers state left behind by a test that does
        // not use this fixture.
        poi::VR_HotspotManager::ResetForTests();
        poi::MarkupEvaluator::ResetForTests();
        auto& cameraObject = engine.CreateObject("MainCamera");
        cameraObject.SetTag("MainCamera");
        cameraObject.transform().SetPosition({0, 1.4f, 0});
        cameraObject.AddComponent<engine::Camera>();
        rig = &engine.CreateObject("Rig").AddComponent<RecordingRig>();
        // The right eye gets its own object and camera, so a test can watch that camera's settings
        // apart from the main camera's.
        rig->rightEye = &engine.CreateObject("RightEye");
        rightCamera = &rig->rightEye->AddComponent<engine::Camera>();

        vre = std::make_shared<content::VRE>();
        vre->slug = "house";
        // The order matters: the renders are added below by index, hall to group 0 and garden to
        // group 1.
        for (const char* g : {"hall", "garden"}) {
            auto sg = std::make_shared<content::SceneGroup>();
            sg->slug = g;
            sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
            vre->sgs->push_back(sg);
        }
        hall = Render("hall-1");
        garden = Render("garden-1");
        (*vre->sgs)[0]->fprs->push_back(hall);
        (*vre->sgs)[1]->fprs->push_back(garden);
        catalogue = &engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
        catalogue->vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
        catalogue->curVRESlug = "house";
        catalogue->VR_CameraRig = viewer::Link<viewer::CameraRig>(*rig);
        uiRoot = &engine.CreateObject("UI");
        auto& backdropObject = engine.CreateObject(ui::VR_Gui_Background::kObjectName, uiRoot);
        // The backdrop starts invisible, and its group and side image already exist when
        // VR_Gui_Background is added to the object.
        backdropGroup = &backdropObject.AddComponent<engine::CanvasGroup>();
        backdropGroup->SetAlpha(0.0f);
        backdropSide = &engine.CreateObject("Side", &backdropObject).AddComponent<engine::Image>();
        backdropObject.AddComponent<ui::VR_Gui_Background>();
        menuObject = &engine.CreateObject("Canvas_DragMenu", uiRoot);
        menu = &menuObject->AddComponent<ui::VR_Gui_GazeToggledDragMenu>();
        auto& cursor = engine.CreateObject("Cursor");
        cursorFade = &cursor.AddComponent<device::VR_UI_CursorFade>();
        cursorFade->cgCursor = &cursor.AddComponent<engine::CanvasGroup>();
        roomClient = std::make_shared<testsupport::RecordingRoomClient>();
        // The network manager is a process-wide instance, so the client put here outlasts the
        // scene unless the destructor takes it out again.
        collab::VRCollabNetworkManager::instance().client = roomClient;
        // This comes last because it takes pointers to the objects made above. The manager exists
        // only after it, hence the lookup by type on the next statement.
        poi::BuildPointsOfInterest(engine, {uiRoot, catalogue, viewer::Link<viewer::CameraRig>(*rig), nullptr,
                                            menuObject, cursorFade, nullptr});
        manager = engine.FindObjectOfType<poi::VR_HotspotManager>();
        Step();
    }
    // A presenting device in a room that grants every feature to participants.
    void Present() {
        roomClient->PutInRoom("room");
        // The assignment replaces the whole table, so entries a test wants to add or change must
        // be written after Present.
        roomClient->roomTable = {{"presenter", 1.0},
                                 {"participant_audio_enabled", true},
                                 {"participant_floorplan_enabled", true},
                                 {"participant_annotation_enabled", true}};
    }
    // Codes come in the order in which the client recorded the events; the rest of each event is
    // left out to keep comparisons short.
    std::vector<int> EventCodes() const {
        std::vector<int> codes;
        for (const auto& e : roomClient->events) codes.push_back(e.code);
        return codes;
    }

    ~PoiScene() override {
        // HasInstance is asked first so that teardown does not call for an instance when there is
        // none. The body runs before the members are destroyed, so the engine's objects still
        // exist here.
        if (collab::VRCollabNetworkManager::HasInstance()) collab::VRCollabNetworkManager::instance().client.reset();
        poi::VR_HotspotManager::ResetForTests();
        poi::MarkupEvaluator::ResetForTests();
    }

    // Time moves before the frame runs, so the frame sees the new time. One call is one frame
    // however large dt is: Step(1.0) is a single long frame, not fifty short ones.
    void Step(double dt = 0.02) {
        clock.Advance(dt);
        engine.Step();
    }
    // The catalogue finishing a load of the current render (or the lobby).
    void Rise(bool lobby = false) {
        // The update with the flag down is needed because evaluators react to a change of it.
        // Without it a second Rise would leave the flag true throughout and nothing would be
        // evaluated again.
        catalogue->hasLoaded = false;
        manager->CustomUpdate();
        catalogue->hasLoaded = true;
        // The lobby choice is written before the update that sees the raised flag, since that is
        // the update that acts on it.
        catalogue->isLobby = lobby;
        manager->CustomUpdate();
    }
    // The result is dereferenced unchecked, so E must be an evaluator that the assembly really
    // creates.
    template <class E>
    E& Evaluator() {
        return *engine.FindObjectOfType<E>();
    }
    // A pool can hold entries that are null or switched off. Both are skipped and the rest keep
    // their pool order, so an index in the result need not be the marker's index.
    static std::vector<engine::SceneObject*> Active(const poi::PooledSpotEvaluator& e) {
        std::vector<engine::SceneObject*> out;
        for (std::size_t i = 0; i < e.markerCount(); ++i) {
            if (auto* m = e.markerObject(i); m && m->activeSelf()) out.push_back(m);
        }
        return out;
    }

    // Declared before the engine, which takes it at construction; members are destroyed in reverse
    // order, so the clock also outlives the engine.
    engine::ManualClock clock;
    engine::Engine engine{clock};
    RecordingRig* rig = nullptr;
    engine::Camera* rightCamera = nullptr;
    std::shared_ptr<content::VRE> vre;
    std::shared_ptr<content::FPRV2> hall;
    std::shared_ptr<content::FPRV2> garden;
    viewer::VREMaster* catalogue = nullptr;
    engine::SceneObject* uiRoot = nullptr;
    poi::VR_HotspotManager* manager = nullptr;
    engine::CanvasGroup* backdropGroup = nullptr;
    engine::Image* backdropSide = nullptr;
    engine::SceneObject* menuObject = nullptr;
    ui::VR_Gui_GazeToggledDragMenu* menu = nullptr;
    device::VR_UI_CursorFade* cursorFade = nullptr;
    std::shared_ptr<testsupport::RecordingRoomClient> roomClient;
};

}  // namespace poitest
