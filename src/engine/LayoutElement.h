#pragma once
// The sizes a layout group gives a child it sizes: minimum, preferred and a
// share of the room left over (flexible). A negative value means "not set"
// (the child's own layout group, if any, or 0 decides). With ignoreLayout
// the groups above leave the element alone.
#include "engine/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
};

}  // namespace engine
