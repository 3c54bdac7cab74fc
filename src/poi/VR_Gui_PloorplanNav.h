/*
 * Declares a chain of components that refer to one another through handles. The navigator holds
 * the evaluator, the evaluator holds the pooled marker objects, and the indicator on each marker
 * holds the navigator again for its click. Image loading and panel state stay with the navigator,
 * placement with the evaluator, and colour and view cone with the indicator.
 */
#pragma once
// The floorplan navigator: the experience's first floorplan on a plane in
// front of the user with one marker per floorplan hotspot; the marker of the
// group being viewed is blue and shows the direction of view, and selecting
// another fades out and loads that group's render.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Button.h"
#include "poi/AnnotationPanel.h"

namespace content {
class VRE;
}
namespace engine {
class Button;
class Image;
class MeshRenderer;
class Text;
}  // namespace engine

namespace poi {

class VR_Gui_PloorplanNav;

// The marker's button: its label shows only while the pointer is on it.
class FpHS_Button : public engine::Button {
public:
    std::string TypeName() const override { return "FpHS_Button"; }
    engine::Handle<engine::Text> txt;
    engine::Handle<engine::Image> img;
    engine::Handle<engine::Image> imgSG;

protected:
    void DoStateTransition(engine::SelectionState state, bool instant) override;
};

class VR_FloorplanHotspotIndicator : public engine::Component {
public:
    static const engine::Color kFocusColor;
    static const engine::Color kOtherColor;
    std::string TypeName() const override { return "VR_FloorplanHotspotIndicator"; }

    // Slug of the scene group that a click loads; empty when the record names no group.
    std::string myId;
    engine::Handle<FpHS_Button> btn;
    engine::Handle<engine::Text> txtLabel;
    engine::Handle<engine::Image> imgFov;
    engine::Handle<engine::MeshRenderer> mrFov;
    engine::Handle<engine::Image> imgSG;
    engine::Handle<engine::Text> txtSG;
    // Fetched from mrFov at the first SetFocus and then kept.
    engine::MaterialPtr matfov;
    engine::Handle<VR_Gui_PloorplanNav> fpn;
    bool inFocus = false;
    // False while a focused marker still waits for LateUpdate to aim its cone.
    bool refreshed = false;
    // Degrees, subtracted together with the head yaw when the cone is aimed.
    float yOffset = 0.0f;
    // Awake replaces this default with the marker's actual local scale, the reference for
    // SetFocus.
    engine::Vector3 initScale{0.05f, 0.05f, 0.25f};

    void Setup(const std::string& id, const std::string& label, float y, int noSG, bool isStatic);
    void SetFocus(bool focus, bool enableUp);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
};

class VR_FloorplanHotspotEvaluator : public engine::Component {
public:
    static constexpr const char* kTemplateName = "FloorplanMarker";
    std::string TypeName() const override { return "VR_FloorplanHotspotEvaluator"; }

    std::string hotspotPrefab = kTemplateName;
    // Entry i shows floorplan record i. The pool grows on demand and does not shrink, so entries
    // past the record count are inactive.
    std::vector<engine::Handle<engine::SceneObject>> hotspots;
    int numInitHotspots = 4;
    int triangleCount = 0;
    // Three consecutive entries form a triangle, each an index shared by verts and uvs.
    std::vector<int> tris;
    std::vector<engine::Vector3> verts;
    std::vector<engine::Vector2> uvs;

    void EvaluateHotspots(const content::VRE& vre, bool isStatic);
    void TeardownHotspots();
    engine::Vector3 GetBaryHitPos(const engine::Vector2& targetUV) const;

protected:
    void Start() override;

private:
    void ReadMesh();
    engine::SceneObject* Grow();
    bool meshRead_ = false;
};

class VR_Gui_PloorplanNav : public AnnotationPanel {
public:
    std::string TypeName() const override { return "VR_Gui_PloorplanNav"; }

    engine::Handle<engine::CanvasGroup> cgFloorplanPanel;
    engine::Handle<engine::MeshRenderer> mrFloorplan;
    engine::MaterialPtr matFloorplan;
    engine::Handle<VR_FloorplanHotspotEvaluator> fphsEvaluator;
    engine::Handle<engine::Text> txtTitle;
    // Seconds, used both for the fade itself and for the wait before the floorplan closes.
    float fadeOutTime = 0.2f;

    void OpenFloorplan(bool isStatic);
    void CloseFloorplan();
    void EvaluateHotspots(bool isStatic);
    void TearDownHotspots();
    // Must be run through StartCoroutine, as LoadHotspotFPR does.
    engine::Routine LoadHotspotFPRTransition(std::string id);
    void LoadHotspotFPR(const std::string& id);

protected:
    void Start() override;

private:
    engine::Routine DelayedCursorOff(float seconds);
    engine::RoutineHandle cursorOff_;
    // Raised by each open that starts a load and by each close; a load whose number no longer
    // matches is outdated.
    std::uint64_t generation_ = 0;
};

}  // namespace poi
