#pragma once
// The command line of zirko-viewer.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    std::string dataDir;  // resolved default when empty
    std::string appDataDir;
    std::string contentHost;
    std::string timeHost;
    std::string ntpHost;
    std::string broker;
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::optional<double> fixedDt;
    std::string screenshot;
    // A screenshot each time this much engine time has passed, into screenshotDir.
    std::optional<double> screenshotEvery;
    std::string screenshotDir;
    std::string headScript;
    std::string vre;
    std::string ls;
    std::string link;
    // Which entry --vre and --ls come through: "web" (an http link) or "scheme" (an app link).
    std::string entry = "web";
    std::string logFile;
    std::string logLevel = "log";
    std::string settings;
    // Developer components to place in the first scene (repeatable).
    std::vector<std::string> devtools;
};

struct ParseResult {
    AppOptions options;
    int exitCode = 0;        // meaningful when done is true
    bool done = false;       // --help printed, or a bad option
    std::string message;     // the one-line error for a bad option
    std::string helpText;    // filled for --help
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

}  // namespace app
