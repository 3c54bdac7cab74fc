#pragma once
// Version bookkeeping at start: keeps the app version of the last start in the
// preference "curVersion" and logs the running version. It runs once, before
// the first frame of the scene that carries it.
#include <string>

#include "engine/Component.h"
#include "platform/Preferences.h"

namespace content {

class Migration : public engine::Component {
public:
    static constexpr const char* kVersionKey = "curVersion";

    // The preference is written only when it is missing or names another version.
    void Run(platform::Preferences& preferences, const std::string& appVersion);
    void Migrate() {}

    bool IsDone() const { return isDone; }

    std::string curVersion;
    bool isDone = false;

protected:
    // Before the first frame: the bookkeeping against the process's preferences store.
    void Start() override;
};

}  // namespace content
