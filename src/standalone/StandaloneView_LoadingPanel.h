#pragma once
// The viewer's status panel: a spinner and one line that follow the viewer's
// state ("Downloading Project...", "Waiting for host..."), changed only when
// the state changes. It places itself in front of the user on its first frame.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "standalone/StandaloneViewMaster.h"

namespace engine {
class Text;
}
namespace ui {
class CircularSpinner;
}

namespace standalone {

class StandaloneView_LoadingPanel : public engine::Component {
public:
    using StdlViewState = StandaloneViewMaster::StdlViewState;
    static constexpr const char* kDownloadingText = "Downloading Project...";
    static constexpr const char* kWaitingText = "Waiting for host...";

    std::string TypeName() const override { return "StandaloneView_LoadingPanel"; }

    engine::Handle<ui::CircularSpinner> spinner;
    engine::Handle<engine::Text> txtStatus;
    StdlViewState curState = StdlViewState::STARTUP;
    bool initialized = false;
    bool isFading = false;

    void UpdateUI(StdlViewState state);

protected:
    void Start() override;

private:
    void SpinnerIn();
    void SpinnerOut();
    void SetText(const char* text);
};

}  // namespace standalone
