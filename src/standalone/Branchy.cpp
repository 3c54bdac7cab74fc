/*
 * Reads and clears a stored first-launch flag, starts the kit's session and, on a first launch,
 * routes control parameters by the prefix of their values to an object in the active scene. Awake
 * must run before Start, because the flag it loads decides whether the direct-install report is
 * scheduled and whether the callback routes anything. The callback and the delayed report share
 * hasDeeplinked: a routed link sets it, and the report stays silent when it finds it set.
 */
#include "standalone/Branchy.h"

#include "analytics/SegmentIOMaster.h"
#include "content/DruxUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "platform/JsonText.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewMaster.h"
#include "standalone/StandaloneViewSceneLoader.h"

namespace standalone {

namespace {

// Searches on after the inserted text, so a replacement that contains the pattern is not replaced
// again. The pattern must not be empty: it would match at every position and the loop would not
// end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

}  // namespace

void Branchy::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    // Without a preferences service the field keeps its initial 1, so the run counts as a first
    // launch.
    if (platform::Preferences* prefs = platform::Services::Current().preferences) {
        isBranchFirstLaunch = prefs->GetInt(kFirstLaunchKey, 1);
        // Every later launch reads 0, also when this run ends early.
        prefs->SetInt(kFirstLaunchKey, 0);
    }
}

void Branchy::Start() {
    if (!kit) kit = DeepLinkKit::Installed();
    // The kit may answer after this component is gone; the handle then yields null and the answer
    // is dropped.
    engine::Handle<Branchy> self(this);
    if (kit) {
        kit->InitSession([self](const std::optional<LinkContentObject>& content,
                                const std::optional<LinkProperties>& properties,
                                const std::optional<std::string>& error) {
            if (Branchy* b = self.get()) b->OnLinkReceived(content, properties, error);
        });
    }
    // A kit may call back inside InitSession, as TextLinkKit does, and the routing may end this
    // component, so members are read only after this check.
    if (!self) return;
    if (isBranchFirstLaunch != 1) {
        engine::Debug::Log("Branchy: NOT FIRST LAUNCHY");
        return;
    }
    engine::Debug::Log("Branchy: FIRST INSTALL DETECTED");
    StartCoroutine(DelayedFirstInstallAnalytic(), "DelayedFirstInstallAnalytic");
}

// Reads hasDeeplinked only after the wait, so a link routed in the meantime suppresses the direct
// report.
engine::Routine Branchy::DelayedFirstInstallAnalytic() {
    co_await engine::WaitForSeconds(kInstallReportDelaySeconds);
    if (hasDeeplinked) co_return;
    engine::Debug::Log("Branchy:DelayedFirstInstallAnalytic: NON DEEPLINKED INSTALL");
    TrackInstall("Install", "Direct");
}

// The event name is "Install" for a direct install but the whole link value for a deep-linked one;
// the label tells the two kinds apart.
void Branchy::TrackInstall(const std::string& name, const char* label) {
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", "Install App").Put("label", label).Put("value", content::DruxUtils::GetJSTimestamp());
    analytics::SegmentIOMaster::getInstance().track(name, properties, true);
}

void Branchy::OnLinkReceived(const std::optional<LinkContentObject>& content,
                             const std::optional<LinkProperties>& properties, const std::optional<std::string>& error) {
    engine::Debug::Log("Branchy: session callback");
    if (properties) {
        engine::Debug::Log("Branchy: " + properties->alias + " | " + properties->channel + " | " +
                           std::to_string(properties->controlParams.size()));
    }
    if (content) {
        engine::Debug::Log("Branchy: " + content->identifier + " | " + content->address + " | " + content->description);
    }
    if (isBranchFirstLaunch != 1) {
        engine::Debug::Log("Branchy: not the first launch, callback ignored");
        return;
    }
    // An error leaves hasDeeplinked as it was, so it does not keep the delayed report from
    // counting the install as direct.
    if (error) {
        engine::Debug::Log("Oh no, something went wrong: " + *error);
        return;
    }
    if (!properties || properties->controlParams.empty()) return;

    platform::OrderedJson described = platform::OrderedJson::object();
    if (content) {
        described["content"] = {{"identifier", content->identifier},
                                {"address", content->address},
                                {"description", content->description}};
    }
    platform::OrderedJson params = platform::OrderedJson::object();
    // A repeated key keeps only its last value in this log text, while the loop below goes through
    // the pairs themselves.
    for (const auto& [k, v] : properties->controlParams) params[k] = v;
    described["link"] = {{"alias", properties->alias}, {"channel", properties->channel}, {"control_params", params}};
    engine::Debug::Log("Branchy: " + platform::JsonText::Dump(described).value_or("{}"));

    engine::Handle<Branchy> self(this);
    // The kit is no place for an error of an entry point: it ends the routing here.
    try {
        for (const auto& [key, value] : properties->controlParams) {
            RouteParameter(key, value);
            if (!self) return;
        }
    } catch (const std::exception& e) {
        // Parameters after the one that threw are not routed.
        engine::Debug::LogWarning(std::string("Branchy: routing stopped: ") + e.what());
    }
}

// Chooses by the value's prefix; the key is only logged. A value with neither prefix has no effect
// beyond the log.
void Branchy::RouteParameter(const std::string& key, const std::string& value) {
    engine::Debug::Log("!!!!!!!!!!!!!!!!!!!!" + key + " - " + value);
    const int scene = engine().activeSceneIndex();
    // One parameter opens one thing: a "vre_slug" value is never also read as a live-session code.
    if (value.starts_with("vre_slug")) {
        engine::Debug::Log("Branchy:DelayedFirstInstallAnalytic: DEEPLINKED INSTALL");
        TrackInstall(value, "Deeplink");
        // "vre_slug-abc" becomes "abc".
        const std::string slug = ReplaceAll(value, "vre_slug-", "");
        engine::Debug::Log("VRE SLUGY: " + slug);
        if (scene == kLobbySceneIndex) {
            if (auto* loader = engine().FindObjectOfType<StandaloneViewSceneLoader>()) loader->OnSchemeIntentReceive_VreSlug(slug);
        } else if (scene == kViewerSceneIndex) {
            if (auto* master = engine().FindObjectOfType<StandaloneViewMaster>()) master->OnSchemeIntentReceive_VreSlug(slug);
        }
        hasDeeplinked = true;
    } else if (value.starts_with("code")) {
        engine::Debug::Log("Branchy:DelayedFirstInstallAnalytic: DEEPLINKED INSTALL");
        TrackInstall(value, "Deeplink");
        // "code-1234_name-Ann" becomes "1234&name=Ann", while "code-1234" becomes just "1234".
        const std::string text = ReplaceAll(ReplaceAll(value, "code-", ""), "_name-", "&name=");
        engine::Debug::Log("VRE LIVEY: " + text);
        if (scene == kLobbySceneIndex) {
            if (auto* loader = engine().FindObjectOfType<StandaloneViewSceneLoader>()) loader->OnSchemeIntentReceive_LSCode(text);
        } else if (scene == kViewerSceneIndex) {
            if (auto* master = engine().FindObjectOfType<StandaloneViewMaster>()) master->OnSchemeIntentReceive_LSCode(text);
        }
        hasDeeplinked = true;
    }
}

}  // namespace standalone
