#pragma once
// Holder of the direction indicator label's text element.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Text.h"

namespace collab {

class VR_Gui_DirIndText : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_DirIndText"; }
    engine::Handle<engine::Text> name;
};

}  // namespace collab
