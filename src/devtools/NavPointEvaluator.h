#pragma once
// A prototype of navigation between panoramas shot at known positions: it
// reads the points from a JSON document, shows the current point's sky on
// both eyes and places one clickable marker in the direction of each point
// reachable from it. Keypad 4 re-reads the document, Keypad 8 redisplays and
// Tab steps to the next point.
#include <string>
#include <vector>

#include "devtools/NavPointDocument.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"

namespace engine {
class MeshRenderer;
}

namespace devtools {

class NavPointEvaluator : public engine::Component {
public:
    std::string TypeName() const override { return "NavPointEvaluator"; }

    std::string json = kBuiltInNavDocument;
    std::int32_t idx = 0;
    std::vector<fpr> fprs;
    // The name of the marker template.
    std::string markerTemplate;
    std::vector<engine::Handle<engine::SceneObject>> navIndicators;
    std::vector<engine::MaterialPtr> debugCubemapsL;
    std::vector<engine::MaterialPtr> debugCubemapsR;
    engine::Handle<engine::MeshRenderer> LSkybox;
    engine::Handle<engine::MeshRenderer> RSkybox;

    void EvaluateNavJson();
    void DebugNavPoints();
    void SwitchNavPoints(std::int32_t index);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace devtools
