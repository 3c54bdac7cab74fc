#pragma once
// The presenter's spotlight on a participant: the view fades out, the rig
// turns to the presenter's yaw, a dark overlay with a lit spot and a ring
// shows the presenter's direction, the view fades back in and the overlay
// and ring fade away.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace poi {

class VR_Gui_Spotlight : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_Spotlight"; }

    viewer::Link<viewer::CameraRig> VR_CameraRig;
    engine::MaterialPtr SpotlightFocus;
    engine::MaterialPtr SpotlightBlack;
    engine::Color backgroundColor{0, 0, 0, 1};
    engine::Color ringColor{0, 0, 0, 1};
    engine::Handle<engine::SceneObject> faceRoot;
    engine::Color clearColor{0, 0, 0, 0};
    float fadeInOutTime = 0.25f;
    float fadeInOutHoldTime = 1.0f;
    float spotlightHoldTime = 1.0f;
    float spotlightFadeTime = 1.25f;
    float ringFadeTime = 4.0f;
    float backgroundStartAlpha = 0.8f;
    float ringStartAlpha = 0.5f;
    bool isTransitioning = false;
    engine::RoutineHandle spotlightTransition;
    engine::RoutineHandle spotlightFade;
    engine::RoutineHandle ringFade;

    // targetRot: (pitch, yaw, 0) in degrees; angles that are not finite are ignored.
    void StartSpotlight(const engine::Vector3& targetRot);
    void Setup();

protected:
    void Start() override;

private:
    engine::Routine Transition(engine::Vector3 targetRot);
    engine::Routine OverlayFade();
    engine::Routine RingFade();
    void SetOverlayAlpha(float alpha);
    void SetRingAlpha(float alpha);
};

}  // namespace poi
