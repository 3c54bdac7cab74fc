#pragma once
// The live session's switch of the named menu layouts, handed to the layout
// master of the same object.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace ui {

class LayoutSentinelMaster;

class LayoutSentinelCollab : public collab::ICollabLayouts {
public:
    std::string TypeName() const override { return "LayoutSentinelCollab"; }
    engine::Handle<LayoutSentinelMaster> master;

    void LayoutSetActive(const std::string& layout, bool active) override;

protected:
    void Awake() override;
};

}  // namespace ui
