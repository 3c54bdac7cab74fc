#pragma once
// The presenter direction indicator: while the anchor's point is outside the
// view, an arrow at the edge of a circle around the view centre points to
// it, with a label beside it; in view, both are hidden.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace collab {

// Where the arrow and the label go for a point at viewport (x, y, z).
struct DirPlacement {
    bool inView = false;
    float angle = 0;  // radians, 0 straight up, positive to the right
    engine::Vector2 arrow{0.5f, 0.5f};  // viewport
    engine::Vector2 label{0.5f, 0.5f};
};

struct DirInsets {
    float base = 0, step1 = 0, step2 = 0;
};

DirPlacement PlaceDirIndicator(const engine::Vector3& viewport, float xClamp, float yClamp, float zClamp,
                               float radius, const DirInsets& insets);
DirInsets DirIndicatorInsets(float base, float thres1, float thres2, std::size_t labelLength);

class DirIndicator : public engine::Component {
public:
    std::string TypeName() const override { return "DirIndicator"; }

    static constexpr float O_DIR_BASE_THRES = 0.075f;
    static constexpr float O_DIR_THRES_1 = 0.04f;
    static constexpr float O_DIR_THRES_2 = 0.08f;

    std::string indicatorPrefab;
    std::string indicatorTextPrefab;
    engine::Handle<engine::SceneObject> indicator;
    engine::Handle<engine::SceneObject> indicatorText;
    float xClampOffset = 0.01f;
    float yClampOffset = 0.01f;
    float zClampOffset = 0.01f;
    float cirCenterOffset = 0.6f;
    std::string txtName = "Participant";
    float O_DIR_BASE_THRES_S = 0.075f;
    float O_DIR_THRES_1_S = 0.04f;
    float O_DIR_THRES_2_S = 0.08f;
    float oDirBaseThres = 0, oDirThres1 = 0, oDirThres2 = 0;
    engine::Vector3 localInitScale{1.0f}, indicatorInitScale{1.0f}, indicatorTextInitScale{1.0f};
    bool queueSetString = false;
    // The label's text as last shown.
    std::string labelText;

    void UpdateDirIndText(const std::string& s);
    void SetScale(float scale);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine DelaySetIndicatorText(std::string s);
    engine::Routine DelaySetScale(float scale);
    void RecomputeInsets();
    void ShowLabel(const std::string& s);
};

}  // namespace collab
