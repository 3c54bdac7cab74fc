#pragma once
// The analytics pieces of the app: the real usage-event client, the cloud
// stream client of the heatmap and the crash-reporting kit, configured from
// the settings (hosts and keys are settings, empty by default: then nothing
// is sent), and the kept analytics objects of the lobby with the hooks that
// let them read the catalogue, the device record and the collaboration state.
#include <string>

namespace engine {
class Engine;
}
namespace platform {
class HttpClient;
}

namespace app {

class Settings;

class AnalyticsAssembly {
public:
    // Once at start-up, before the scenes run.
    static void Install(const Settings& settings, platform::HttpClient& http, const std::string& dataPath);
    // Drops the client, the hooks and the kit, before the HTTP client goes.
    static void Uninstall();
    // The recorders and counters of the lobby scene.
    static void Build(engine::Engine& engine);
};

}  // namespace app
