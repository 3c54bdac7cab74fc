#pragma once
// Starts loading the second scene of the build list (the standalone viewer)
// as soon as it is created.
#include "engine/Component.h"

namespace viewer {

class SceneStartup : public engine::Component {
public:
    static constexpr int kSceneIndex = 1;

protected:
    void Awake() override;
};

}  // namespace viewer
