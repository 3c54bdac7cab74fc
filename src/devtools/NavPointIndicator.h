#pragma once
// One nav-point marker: bound to the point it leads to, a click makes that
// point the current one; it never fades out completely.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
}

namespace devtools {

class NavPointEvaluator;

// The alpha of a marker by the angle between the view direction (the main
// camera) and the direction to the marker: 1 at minThres degrees, 0 at
// maxThres, above 1 nearer the centre and below 0 beyond.
class NavPointFade : public engine::Component {
public:
    std::string TypeName() const override { return "NavPointFade"; }
    float minThres = 15.0f;
    float maxThres = 30.0f;
    float angle = 0.0f;
    float alpha = 1.0f;

    static float AlphaFor(float angle, float minThres, float maxThres);

protected:
    void Update() override;
};

class NavPointIndicator : public engine::Component {
public:
    std::string TypeName() const override { return "NavPointIndicator"; }

    std::int32_t myIdx = -1;
    engine::Handle<engine::CanvasGroup> cg;
    engine::Handle<engine::Button> btn;
    engine::Handle<NavPointEvaluator> npE;
    engine::Handle<NavPointFade> angleFade;

    void Setup(std::int32_t index);
    void Teardown();

protected:
    void Start() override;
    void Update() override;

private:
    void Clicked();
};

}  // namespace devtools
