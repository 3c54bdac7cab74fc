#pragma once
// The standalone viewer scene's state: its presence marks that scene, and
// other parts read its view state, whether it is in a transition, its
// catalogue and the name of the file that keeps the experience it shows. The
// state machine that moves it comes with the standalone viewer.
#include <cstdint>
#include <span>
#include <string>

#include "content/VreListHolder.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"

namespace viewer {
class VREMaster;
}

namespace standalone {

class StandaloneViewMaster : public device::IStandaloneViewMaster, public content::VreListHolder {
public:
    enum class StdlViewState : std::int32_t {
        STARTUP = 0,
        VRE_PARSING = 1,
        VRE_DOWNLOADING = 2,
        VRE_DOWNLOADED = 3,
        VRE_VIEWING = 4,
        LS_WAITING = 5,
    };

    // Under the persistent data folder: the stored JSON form of the experience shown.
    static inline const std::string STDL_CACHE_PATH = "/stdl_view.temp";

    std::string TypeName() const override { return "StandaloneViewMaster"; }

    engine::Handle<viewer::VREMaster> vreMaster;

    bool IsTransitioning() const override { return isTransitioning_; }
    StdlViewState ViewState() const { return viewState_; }

    // content::VreListHolder
    SceneKind VreListScene() const override { return SceneKind::Standalone; }
    std::span<const std::shared_ptr<content::VRE>> VresInUse() const override;

protected:
    bool isTransitioning_ = false;
    StdlViewState viewState_ = StdlViewState::STARTUP;
};

}  // namespace standalone
