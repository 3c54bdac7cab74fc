#pragma once
// The stereo kit's device: the object the kit asks for the facts about the
// phone and the viewer. It holds the viewer profile, the head pose it sets,
// the eyes computed from the profile and a profile-changed flag; the system
// supplies the one concrete device class (the kit makes one instance).
//
// When the kit calls the slots: at its start Init, the two support questions,
// every setting through its Set... slot, then UpdateScreenData; UpdateState at
// most once per frame, when the pose is first needed; Recenter on request;
// UpdateScreenData again when a screen-data update is requested.
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "platform/StereoTypes.h"
#include "platform/ViewerProfile.h"

namespace platform {

class StereoKit;

struct HeadPose {
    engine::Vector3 position{0.0f};
    engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One eye relative to the head: its offset (metres, x only) and its frustum.
struct EyeSetup {
    engine::Vector3 offset{0.0f};
    FovTangents frustum;
};

class StereoDevice {
public:
    virtual ~StereoDevice() = default;

    // ---- the contract, in slot order ---------------------------------------
    virtual void Init() = 0;
    virtual void SetUILayerEnabled(bool enabled) = 0;
    virtual void SetVRModeEnabled(bool enabled) = 0;
    virtual void SetDistortionCorrectionEnabled(bool enabled) = 0;
    virtual void SetSettingsButtonEnabled(bool enabled) = 0;
    virtual void SetAlignmentMarkerEnabled(bool enabled) = 0;
    virtual void SetVRBackButtonEnabled(bool enabled) = 0;
    virtual void SetShowVrBackButtonOnlyInVR(bool only) = 0;
    virtual void SetNeckModelScale(float scale) = 0;
    virtual void SetAutoDriftCorrectionEnabled(bool enabled) = 0;
    virtual void SetElectronicDisplayStabilizationEnabled(bool enabled) = 0;
    virtual bool SupportsNativeDistortionCorrection(std::vector<std::string>& diagnostics) = 0;
    // The kit's default: not required.
    virtual bool RequiresNativeDistortionCorrection(std::vector<std::string>& /*diagnostics*/) { return false; }
    virtual bool SupportsNativeUILayer(std::vector<std::string>& diagnostics) = 0;
    virtual void UpdateState() = 0;
    virtual void UpdateScreenData() = 0;
    virtual void Recenter() = 0;
    virtual void PostRender(const engine::TexturePtr& stereoScreen) = 0;
    // The kit's notifications; nothing by default.
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnLevelLoaded(int /*level*/) {}
    virtual void OnApplicationQuit() {}

    // ---- state the kit reads -------------------------------------------------
    const ViewerProfile& Profile() const { return profile_; }
    const HeadPose& headPose() const { return headPose_; }
    const EyeSetup& eye(Eye e) const { return eyes_[EyeIndex(e)]; }
    // Set when the profile was replaced; the kit rebuilds what depends on it and clears it.
    bool profileChanged() const { return profileChanged_; }
    void ClearProfileChanged() { profileChanged_ = false; }

protected:
    explicit StereoDevice(StereoKit& kit) : kit_(kit) {}
    StereoKit& kit() const { return kit_; }
    void SetProfile(ViewerProfile profile) { profile_ = std::move(profile); }
    void SetHeadPose(const engine::Vector3& position, const engine::Quaternion& rotation) {
        headPose_.position = position;
        headPose_.rotation = rotation;
    }
    // Eye offsets (half the lens separation) and frusta from the profile.
    void ComputeEyesFromProfile();
    void MarkProfileChanged() { profileChanged_ = true; }

private:
    StereoKit& kit_;
    ViewerProfile profile_;
    HeadPose headPose_;
    EyeSetup eyes_[2];
    bool profileChanged_ = false;
};

}  // namespace platform
