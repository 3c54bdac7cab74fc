#pragma once
// The live session's view of the standalone viewer: its device record, its
// state and exit, the presenter's moves handed to the viewer master, and the
// arrival direction through a navigation hotspot of the render still shown.
// Sits on the viewer master's object.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace standalone {

class StandaloneViewMaster;

class ViewerCollabHost : public collab::ICollabSceneHost {
public:
    std::string TypeName() const override { return "ViewerCollabHost"; }
    engine::Handle<StandaloneViewMaster> master;

    bool IsViewer() const override { return true; }
    collab::CollabDeviceFacts DeviceFacts() const override;
    bool ShowsRender() const override { return IsViewing(); }
    std::string CurVRESlug() const override;
    std::string CurFPRSlug() const override;
    bool IsViewing() const override;
    bool IsDownloading() const override;
    void SetViewing() override;
    void SetWaiting() override;
    void Exit(float delay) override;
    void OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) override;
    std::optional<float> HotspotYawTo(const std::string& fprSlug) const override;

protected:
    void Awake() override;
};

}  // namespace standalone
