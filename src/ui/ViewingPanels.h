#pragma once
// The panels of points of interest that leaving viewing closes: the
// floorplan and the text and image annotations. They derive from these and
// the panel master finds them by type.
#include "engine/Component.h"

namespace ui {

class IFloorplanPanel : public engine::Component {
public:
    virtual bool IsOpen() const = 0;
    virtual void CloseFloorplan() = 0;
};

class IAnnotationPanel : public engine::Component {
public:
    virtual bool IsOpen() const = 0;
    virtual void ClosePanel() = 0;
};

}  // namespace ui
