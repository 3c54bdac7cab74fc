#pragma once
// Four watermark quads around the user, shown while an experience whose
// watermarkState is above 0 is displayed and hidden in the lobby. Like the
// logo intro it acts once on each change of the catalogue's loaded flag.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"

namespace viewer {

class VREMaster;

class VR_Gui_Watermark : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_Watermark"; }

    engine::Handle<engine::SceneObject> wmL;
    engine::Handle<engine::SceneObject> wmR;
    engine::Handle<engine::SceneObject> wmF;
    engine::Handle<engine::SceneObject> wmB;
    engine::MaterialPtr matWm;
    float distance = 30.0f;
    engine::Vector3 initScale{1.0f};
    float scale = 1.0f;
    engine::Handle<VREMaster> vreMaster;
    std::string prevVreSlug;
    bool vmStateLoaded = false;

    bool shown() const { return shown_; }

protected:
    void Start() override;
    void Update() override;

private:
    void SetShown(bool shown);
    bool shown_ = false;
};

}  // namespace viewer
