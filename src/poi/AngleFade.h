#pragma once
// The fade of a marker by the angle between the direction of view and the
// direction to the marker: 1 at minThres degrees, 0 at maxThres, not clamped.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class SceneObject;
}

namespace poi {

class AngleFade : public engine::Component {
public:
    std::string TypeName() const override { return "AngleFade"; }

    // The viewpoint; the main camera's when left empty.
    engine::Handle<engine::SceneObject> cam;
    float angle = -1.0f;
    float alpha = 0.0f;
    float minThres = 15.0f;
    float maxThres = 30.0f;

    void Evaluate();

protected:
    void Start() override;
    void Update() override { Evaluate(); }
};

}  // namespace poi
