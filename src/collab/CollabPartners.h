#pragma once
// The scene components the collaboration client drives, as small abstract
// components found by type. Their owners (the panels, the evaluators, the
// viewer master, the camera rig) derive from these; a missing one skips the
// step that needs it.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "platform/RoomValue.h"

namespace collab {

// What the client needs of the device record (lobby's binding or viewer's).
struct CollabDeviceFacts {
    std::string longCode;
    std::string name;
    std::string ls_display_name;
    std::string owner_full_name;
    float lowBatteryThres = 0.2f;
};

// VR_SceneMaster (lobby) or StandaloneViewMaster (viewer): the device record
// and, in the viewer, its state and exit.
class ICollabSceneHost : public engine::Component {
public:
    virtual bool IsViewer() const = 0;
    virtual CollabDeviceFacts DeviceFacts() const = 0;
    // Lobby: the scene state is VRE_FPR. Viewer: an experience is shown.
    virtual bool ShowsRender() const = 0;
    virtual std::string CurVRESlug() const = 0;
    virtual std::string CurFPRSlug() const = 0;
    // Viewer only.
    virtual bool IsViewing() const { return false; }
    virtual bool IsDownloading() const { return false; }
    virtual void SetViewing() {}
    virtual void SetWaiting() {}
    virtual void Exit(float /*delay*/) {}
    // Follow the presenter to a render (the lobby's scene loader or the viewer master).
    virtual void OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) = 0;
    // The yaw of the hotspot marker leading to `fprSlug` in the render shown, when there is one.
    virtual std::optional<float> HotspotYawTo(const std::string& /*fprSlug*/) const { return std::nullopt; }
};

// VR_SDKWrapper: the head pose and the device's acceleration (in g).
class ICollabHead : public engine::Component {
public:
    virtual engine::Quaternion headPoseOrientation() const = 0;
    virtual engine::Vector3 acceleration() const = 0;
};

// LayoutSentinelMaster.
class ICollabLayouts : public engine::Component {
public:
    virtual void LayoutSetActive(const std::string& layout, bool active) = 0;
};

// VR_AudspotEvaluator.
class ICollabAudio : public engine::Component {
public:
    virtual void StopAllSources() = 0;
    virtual void CollabPlayback(const std::string& id, bool play) = 0;
};

// VR_Gui_Spotlight.
class ICollabSpotlight : public engine::Component {
public:
    virtual void StartSpotlight(const engine::Vector3& targetRot) = 0;
};

// VR_Gui_PloorplanNav, the annotation panels, the text-markup panel and the
// scene-group browser.
class ICollabPanels : public engine::Component {
public:
    virtual bool FloorplanIsOpen() const = 0;
    virtual void OpenFloorplan(bool isStatic) = 0;
    virtual void CloseFloorplan() = 0;
    virtual bool SceneGroupsOpen() const = 0;
    virtual void SceneGroupsClosePressed() = 0;
    // kind: "imageasset", "text" or "videoasset"; opens the spot's panel when
    // the render shown holds the spot and its asset.
    virtual void OpenSpotPanel(const std::string& kind, const std::string& spotId) = 0;
    virtual bool SpotPanelOpen(const std::string& kind) const = 0;
    virtual void CloseSpotPanel(const std::string& kind) = 0;
    virtual bool TextMarkupPanelOpen() const = 0;
    virtual void CloseTextMarkupPanel() = 0;
};

struct DrawingMarkup {
    std::string id;
    float x = 0, y = 0, aspect = 0, width = 0, height = 0, rotX = 0, rotY = 0;
    std::string svg;
};
struct TextMarkup {
    std::string id;
    float x = 0, y = 0, z = 0;  // stored coordinates
    std::string author, date, body;
};

// MarkupEvaluator and the markup arrays of the catalogue's renders.
class ICollabMarkups : public engine::Component {
public:
    virtual std::string CurFPRSlug() const = 0;
    // The render is in the current experience.
    virtual bool HasRender(const std::string& fprSlug) const = 0;
    virtual void EvaluateMarkup(const DrawingMarkup& markup) = 0;
    virtual void EvaluateMarkup(const TextMarkup& markup) = 0;
    virtual void RemoveMarkup(const std::string& id) = 0;
    virtual void TearDownMarkup(bool setCameraMask) = 0;
    virtual void LoadTextMarkup(const std::string& id) = 0;
    virtual void CloseTextMarkup() = 0;
    // Stored arrays of a render: replace the entry with the id or append.
    virtual void StoreDrawing(const std::string& fprSlug, const DrawingMarkup& markup) = 0;
    virtual void StoreText(const std::string& fprSlug, const TextMarkup& markup) = 0;
    // False when the render holds no entry with the id.
    virtual bool RemoveStoredDrawing(const std::string& fprSlug, const std::string& id) = 0;
    virtual bool RemoveStoredText(const std::string& fprSlug, const std::string& id) = 0;
    virtual void ClearStored(const std::string& fprSlug) = 0;
    // The text markup with the id on the render shown, for the panel events.
    virtual std::optional<TextMarkup> FindShownText(const std::string& id) const = 0;
};

}  // namespace collab
