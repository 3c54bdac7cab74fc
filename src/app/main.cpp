/*
 * Parses the command line, creates the application and runs it; the exit code comes from the
 * parser when it ends the run early, is 1 when creation fails, and otherwise comes from Run.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Application.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (parsed.done) {
        if (!parsed.helpText.empty()) std::fputs(parsed.helpText.c_str(), stdout);
        if (!parsed.message.empty()) std::fprintf(stderr, "%s\n", parsed.message.c_str());
        return parsed.exitCode;
    }
    std::string error;
    auto application = app::Application::Create(parsed.options, error);
    if (!application) {
        std::fprintf(stderr, "zirko-viewer: %s\n", error.c_str());
        return 1;
    }
    return application->Run();
}
