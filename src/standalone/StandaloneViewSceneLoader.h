#pragma once
// The lobby's hand-over to the standalone viewer: it takes the intents (web
// and app links), the live-session joins and the presenter's moves, records
// each in StandaloneViewUtils, fades out and loads the viewer scene, whose
// master reads the record on its first frame.
//
// A new request while a transition runs replaces it: the last one wins.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace analytics {
class SegmentIOMaster;
}

namespace standalone {

class StandaloneViewSceneLoader : public engine::Component {
public:
    static constexpr double kWaitSeconds = 1.0;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr const char* kViewerScene = "StandaloneViewer";

    std::string TypeName() const override { return "StandaloneViewSceneLoader"; }

    viewer::Link<viewer::CameraRig> VR_CameraRig;
    engine::Handle<analytics::SegmentIOMaster> segmentAnalytics;

    void OnHttpIntentReceive_VreSlug(std::string slug);
    void OnSchemeIntentReceive_VreSlug(std::string slug);
    void OnHttpIntentReceive_LSCode(std::string code);
    void OnSchemeIntentReceive_LSCode(std::string code);
    void OnLSIntentReceive(const std::string& code, const std::string& roomId);
    void OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug);

    engine::Routine Transition2StdlVREView_VreSlug(std::string slug);
    engine::Routine Transition2StdlVREView_DLLS(std::string code, std::string myName);
    engine::Routine Transition2StdlVREView_LS(std::string code, std::string roomId);
    engine::Routine Transition2StdlVREView_CollabVreSlug(std::string vreSlug, std::string fprSlug);

    bool IsTransitionRunning() const { return IsRunning(transition_); }

protected:
    void Awake() override;

private:
    void VreEntry(const std::string& slug, const char* label);
    void LsEntry(const std::string& text, const char* label);
    void Begin(engine::Routine routine);
    // Dispose of the downloads, fade out, wait; the steps every transition ends with.
    engine::Routine FadeOutAndWait();
    void Track(const std::string& name, const char* label);

    engine::RoutineHandle transition_;
};

}  // namespace standalone
