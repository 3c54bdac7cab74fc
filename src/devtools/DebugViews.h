#pragma once
// Small developer components that make scene state visible: a gaze ray, a
// transform log, a mirrored sky, a billboard turn, head-rotation read-outs,
// random colours and a probability read-out.
#include <random>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class MeshRenderer;
}
namespace device {
class VR_SDKWrapper;
}

namespace devtools {

class LineRendererMesh;

// Point 1 of the line follows the head's forward direction, 1000 m out from the origin.
class DebugLaserRay : public engine::Component {
public:
    std::string TypeName() const override { return "DebugLaserRay"; }
    engine::Handle<device::VR_SDKWrapper> VR_CameraRig;
    engine::Handle<LineRendererMesh> lr;

protected:
    void Update() override;
};

// Two log lines a frame: world then local transform of its object.
class DebugTransform : public engine::Component {
public:
    std::string TypeName() const override { return "DebugTransform"; }
    // The label of the lines; the object's name when left empty.
    std::string displayName;

protected:
    void Start() override;
    void Update() override;
};

// Its own sky shows whatever the other sky shows.
class Debug_MirrorSkybox : public engine::Component {
public:
    std::string TypeName() const override { return "Debug_MirrorSkybox"; }
    engine::Handle<engine::MeshRenderer> otherSkybox;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::MeshRenderer> mySkyBox;
};

// Turns its object to face away from the main camera on its first frame.
class LookAt : public engine::Component {
public:
    std::string TypeName() const override { return "LookAt"; }

protected:
    void Start() override;
};

// Keeps the camera's world (v1) and local (v2) rotation as Euler angles.
class testhmdpresent : public engine::Component {
public:
    std::string TypeName() const override { return "testhmdpresent"; }
    engine::Handle<engine::SceneObject> RootTrans;
    engine::Handle<engine::SceneObject> cameraTrans;
    engine::Vector3 v1{0.0f};
    engine::Vector3 v2{0.0f};

protected:
    void Update() override;
};

// Gives its material a random fully saturated colour on its first frame and each click.
class RandomMatCol : public engine::Component {
public:
    std::string TypeName() const override { return "RandomMatCol"; }
    // Seedable so a run can be repeated.
    std::mt19937 random{std::random_device{}()};

    void Recolour();

protected:
    void Start() override;
    void Update() override;
};

// The chance that `times` uniform draws from `set` items hit one of `inclusion` marked ones.
class deletemecalc : public engine::Component {
public:
    std::string TypeName() const override { return "deletemecalc"; }
    float inclusion = 1.0f;
    float set = 2.0f;
    int times = 1;
    float prob = 0.0f;

    static float Probability(float inclusion, float set, int times);

protected:
    void Update() override;
};

}  // namespace devtools
