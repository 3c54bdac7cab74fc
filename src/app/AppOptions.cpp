/*
 * Parses the command line into AppOptions and reports the outcome as data: it neither prints nor
 * exits. Each option is bound to a field that CLI11 fills during the parse, and help requests and
 * errors arrive as exceptions that become done, an exit code and a text. The caller has to look at
 * done before it uses the options.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include "devtools/DevtoolsAssembly.h"
#include "engine/Debug.h"

namespace app {

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    // The options below are bound to fields of result by reference, so result must stay in place
    // until the parse is over. A field whose option is not given keeps its default.
    AppOptions& o = result.options;
    CLI::App cli{"zirko-viewer: a viewer for stereo panoramic experiences", "zirko-viewer"};
    cli.add_flag("--headless", o.headless, "Render offscreen (the default where there is no display)");
    cli.add_option("--data-dir", o.dataDir, "The persistent data folder");
    cli.add_option("--app-data", o.appDataDir, "The read-only app data folder");
    cli.add_option("--content-host", o.contentHost, "The content REST host");
    cli.add_option("--time-host", o.timeHost, "The HTTP network-time host");
    cli.add_option("--ntp-host", o.ntpHost, "The SNTP host, HOST[:PORT]");
    cli.add_option("--broker", o.broker, "The room server");
    // Zero passes here and for --frames, while --fixed-dt and --screenshot-every refuse it.
    cli.add_option("--seconds", o.seconds, "Quit cleanly after N seconds of engine time")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--frames", o.frames, "Quit cleanly after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--fixed-dt", o.fixedDt, "Advance the clock by S seconds per frame")
        ->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", o.screenshot, "Write the last frame as PNG");
    auto* every = cli.add_option("--screenshot-every", o.screenshotEvery,
                                 "Write a frame as PNG each time S seconds of engine time have passed")
                      ->check(CLI::PositiveNumber);
    auto* shotDir = cli.add_option("--screenshot-dir", o.screenshotDir, "The folder --screenshot-every writes into");
    // The need goes both ways: either option without the other is a parse error.
    every->needs(shotDir);
    shotDir->needs(every);
    cli.add_option("--head-script", o.headScript, "Head pose per time, instead of the mouse");
    auto* vre = cli.add_option("--vre", o.vre, "Open the experience with this slug");
    auto* ls = cli.add_option("--ls", o.ls, "Join the live session: CODE, or CODE&name=NAME");
    vre->excludes(ls);
    cli.add_option("--entry", o.entry, "How --vre and --ls arrive: web (an http link) or scheme (an app link)")
        ->check(CLI::IsMember({"web", "scheme"}));
    cli.add_option("--link", o.link, "Link parameters of a first launch, KEY=VALUE&... (percent-encoded)");
    cli.add_option("--log-file", o.logFile, "Append every log line to this file");
    cli.add_option("--log-level", o.logLevel, "log, warning or error")
        ->check([](const std::string& v) {
            // The parsed level is thrown away, as o.logLevel keeps the text. CLI11 takes an empty
            // string from a check as acceptance and other text as the error.
            engine::LogLevel level;
            return engine::ParseLogLevel(v, level) ? std::string() : std::string("must be log, warning or error");
        });
    cli.add_option("--settings", o.settings, "The settings file (keys, hosts, credentials)");
    // One value per occurrence, all of them kept: "--devtools a --devtools b" gives two entries,
    // each checked against the known names.
    cli.add_option("--devtools", o.devtools, "Place a developer component in the first scene (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::IsMember(devtools::DevtoolNames()));

    // CLI11 wants argv order reversed when given a vector.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // CallForHelp derives from ParseError, so it has to be caught first; otherwise asking for
        // help would end with exit code 2.
        cli.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.done = true;
        result.exitCode = 0;
        result.helpText = cli.help();
    } catch (const CLI::ParseError& e) {
        result.done = true;
        result.exitCode = 2;
        std::string what = e.what();
        auto nl = what.find('\n');
        // Keeps the first line only, so the message stays on one line.
        if (nl != std::string::npos) what.resize(nl);
        result.message = "zirko-viewer: " + what;
    }
    return result;
}

}  // namespace app
