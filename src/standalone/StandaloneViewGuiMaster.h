#pragma once
// The standalone viewer's panel master, as far as other parts call it: the
// next and previous render with a screen fade, and the home button's state.
#include "device/Neighbours.h"
#include "engine/Handle.h"

namespace engine {
class SceneObject;
}
namespace viewer {
class VREMaster;
}

namespace standalone {

class StandaloneViewGuiMaster : public device::IStandaloneGuiMaster {
public:
    std::string TypeName() const override { return "StandaloneViewGuiMaster"; }

    engine::Handle<viewer::VREMaster> vreMaster;
    // The home entry of the viewer's menu.
    engine::Handle<engine::SceneObject> btnHome;

    void NextFPR() override;
    void PrevFpr() override;
    void UpdateHomeBtnState();

protected:
    void Awake() override;
};

}  // namespace standalone
