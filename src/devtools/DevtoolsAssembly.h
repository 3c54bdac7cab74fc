#pragma once
// Places the developer components that `--devtools NAME` asks for into the
// first scene the app loads, each on an object of its own, with the network
// targets and credentials taken from the settings. No other part of the app
// reaches them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace devtools {

class SampleRoomService;

struct DevtoolsSettings {
    std::string probePage;      // "devtools_probe_page"
    std::string pingAddress;    // "devtools_ping_address", numeric
    int pingPort = 53;          // "devtools_ping_port"
    std::string filesBase;      // "devtools_files_base"
    std::string harnessUrl;     // "devtools_harness_url"
    std::string postAddress;    // "devtools_post_address"
    std::string postToken;      // "devtools_post_token", never logged
    std::string longCode;       // "devtools_long_code"
    std::string pluginClass;    // "devtools_plugin_class"
    std::string roomRegion = "us";  // "devtools_room_region"

    // From a lookup by key (empty when unset); a port that is not a number keeps 53.
    static DevtoolsSettings From(const std::function<std::string(const std::string&)>& lookup);
};

// The names `--devtools` takes, in the order --help lists them.
const std::vector<std::string>& DevtoolNames();
bool IsDevtoolName(const std::string& name);

struct DevtoolsAssemblyOptions {
    std::vector<std::string> names;
    DevtoolsSettings settings;
    // The room layer for "rooms"; without one the sample room client only warns.
    std::shared_ptr<SampleRoomService> rooms;
};

// Nothing when no name is given. Otherwise a kept object "Devtools" that
// builds the components once the first scene has loaded.
void AssembleDevtools(engine::Engine& engine, DevtoolsAssemblyOptions options);

// Builds one component (or family) by name into the current scene; false for an unknown name.
bool BuildDevtool(engine::Engine& engine, const std::string& name, const DevtoolsAssemblyOptions& options);

}  // namespace devtools
