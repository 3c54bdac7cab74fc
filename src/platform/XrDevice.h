#pragma once
// The XR device interface: an enabled switch, loading a device by name, the
// tracked node states (the centre eye's rotation among them), recentring and
// the eye texture scale. In phone-viewer operation it stays switched off; the
// node states still come from the phone's head tracking.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace platform {

class HeadTracker;

enum class XrNode { LeftEye = 0, RightEye = 1, CenterEye = 2, Head = 3, LeftHand = 4, RightHand = 5 };

struct XrNodeState {
    XrNode nodeType = XrNode::CenterEye;
    std::optional<engine::Quaternion> rotation;

    bool TryGetRotation(engine::Quaternion& out) const {
        if (!rotation) return false;
        out = *rotation;
        return true;
    }
};

class XrDevice {
public:
    virtual ~XrDevice() = default;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // The device asked for last; nothing else happens here.
    void LoadDeviceByName(std::string_view name) { loadedDevice_ = name; }
    const std::string& loadedDeviceName() const { return loadedDevice_; }
    float eyeTextureResolutionScale() const { return eyeTextureScale_; }
    void SetEyeTextureResolutionScale(float scale) { eyeTextureScale_ = scale; }

    // Refills `states` (cleared first, so no allocation once it has room).
    virtual void GetNodeStates(std::vector<XrNodeState>& states) = 0;
    // Zeroes the tracked yaw; it takes effect at the next node-state read.
    virtual void Recenter() = 0;

private:
    bool enabled_ = false;
    std::string loadedDevice_;
    float eyeTextureScale_ = 1.0f;
};

// The centre eye and head from a head tracker, less the yaw of the last recentring.
class TrackedXrDevice final : public XrDevice {
public:
    explicit TrackedXrDevice(HeadTracker& tracker) : tracker_(tracker) {}
    void GetNodeStates(std::vector<XrNodeState>& states) override;
    void Recenter() override { recenterPending_ = true; }

private:
    HeadTracker& tracker_;
    engine::Quaternion yawOffset_{1.0f, 0.0f, 0.0f, 0.0f};
    bool recenterPending_ = false;
};

// Node states set by a test; counts recentring requests.
class FakeXrDevice final : public XrDevice {
public:
    std::vector<XrNodeState> states;
    int recenterCount = 0;

    // One centre-eye state with this rotation.
    void SetCenterEye(const engine::Quaternion& rotation) { states = {XrNodeState{XrNode::CenterEye, rotation}}; }
    void GetNodeStates(std::vector<XrNodeState>& out) override { out.assign(states.begin(), states.end()); }
    void Recenter() override { ++recenterCount; }
};

}  // namespace platform
