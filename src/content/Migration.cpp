/*
 * Compares the stored app version with the running one at start, stores the running one when they
 * differ, and marks the bookkeeping as done.
 */
#include "content/Migration.h"

#include "content/Configuration.h"
#include "engine/Debug.h"
#include "platform/Services.h"

namespace content {

void Migration::Start() {
    platform::Preferences* preferences = platform::Services::Current().preferences;
    if (!preferences) {
        engine::Debug::LogWarning("Migration:Start: no preferences store");
        // Run is skipped here, so curVersion keeps its value and isDone stays false.
        return;
    }
    Run(*preferences, Configuration::AppVersion());
}

void Migration::Run(platform::Preferences& preferences, const std::string& appVersion) {
    curVersion = preferences.GetString(kVersionKey, "");
    if (curVersion.empty() || curVersion != appVersion) {
        curVersion = appVersion;
        preferences.SetString(kVersionKey, appVersion);
    }
    engine::Debug::Log("ZirkoViewer v" + curVersion);
    isDone = true;
}

}  // namespace content
