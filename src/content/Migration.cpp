#include "content/Migration.h"

#include "engine/Debug.h"

namespace content {

void Migration::Start(platform::Preferences& preferences, const std::string& appVersion) {
    curVersion = preferences.GetString(kVersionKey, "");
    if (curVersion.empty() || curVersion != appVersion) {
        curVersion = appVersion;
        preferences.SetString(kVersionKey, appVersion);
    }
    engine::Debug::Log("ZirkoViewer v" + curVersion);
    isDone = true;
}

}  // namespace content
