#pragma once
// A start screen in portrait orientation: it loads the device record, starts
// the binding check and offers three buttons: the phone viewer's settings,
// entering the lobby scene, and a new pairing code.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
}
namespace binding {
class BindingServiceClientV2;
}

namespace viewer {

class PGuiMaster : public engine::Component {
public:
    static constexpr const char* kLobbyScene = "MainLobby";

    std::string TypeName() const override { return "PGuiMaster"; }

    engine::Handle<binding::BindingServiceClientV2> bsc;
    engine::Handle<engine::CanvasGroup> cg;

    void StartUp();
    void InitiateBind(bool getVREsOnBound);
    void btn1Pressed();
    void btn2Pressed();
    void btn3Pressed();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace viewer
