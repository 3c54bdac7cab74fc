#pragma once
// The wrapper of the deep-link attribution kit, one per run and kept across
// scene loads. On the first launch after installation it routes the link's
// parameters to the active scene's entry points ("vre_slug-" + slug to the
// experience entry, "code-" + code [+ "_name-" + name] to the live-session
// entry) and reports the installation as deep-linked or, 10 s later, direct.
// Later launches only log the kit's answer.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "standalone/DeepLinkKit.h"

namespace standalone {

class Branchy : public engine::Component {
public:
    static constexpr const char* kFirstLaunchKey = "isBranchFirstLaunch";
    static constexpr double kInstallReportDelaySeconds = 10.0;
    static constexpr int kLobbySceneIndex = 0;
    static constexpr int kViewerSceneIndex = 1;

    std::string TypeName() const override { return "Branchy"; }

    bool hasDeeplinked = false;
    int isBranchFirstLaunch = 1;
    // The kit in use; the installed one when not set before the first frame.
    std::shared_ptr<DeepLinkKit> kit;

    void OnLinkReceived(const std::optional<LinkContentObject>& content,
                        const std::optional<LinkProperties>& properties, const std::optional<std::string>& error);
    engine::Routine DelayedFirstInstallAnalytic();

protected:
    void Awake() override;
    void Start() override;

private:
    void RouteParameter(const std::string& key, const std::string& value);
    void TrackInstall(const std::string& name, const char* label);
};

}  // namespace standalone
