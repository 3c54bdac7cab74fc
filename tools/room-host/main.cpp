// room-host: the session's host console. Joins a room over the room broker
// and runs lines of its language from the command line, a script file or
// standard input (as they are typed), printing what the room reports. Ctrl-C
// or TERM leaves the room before it ends.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>

#include "platform/MqttRoomClient.h"
#include "room-host/HostConsole.h"

namespace {

// A volatile sig_atomic_t is a type a signal handler may write. The handler only sets it, and
// leaving the room is left to the normal flow of main.
volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

}  // namespace

// Connects, joins, runs the argument lines and then the script, and leaves. Returns 1 when
// connecting, joining or opening the script fails, and 2 when everything ran but some line failed.
int main(int argc, char** argv) {
    CLI::App cli{"room-host: present to a collaboration room", "room-host"};
    std::string broker = "127.0.0.1:1883";
    std::string app = "zirko";
    std::string room;
    std::string script;
    std::vector<std::string> lines;
    cli.add_option("--broker", broker, "host[:port] of the room broker");
    cli.add_option("--app", app, "application id (the topic namespace)");
    cli.add_option("--room", room, "room to join")->required();
    cli.add_option("--script", script, "file of lines to run ('-' for standard input)");
    cli.add_option("lines", lines, "lines to run, each one argument");
    CLI11_PARSE(cli, argc, argv);

    auto client = std::make_shared<platform::MqttRoomClient>();
    const auto colon = broker.rfind(':');
    // Without a colon, substr takes the whole string and the port falls back to 1883;
    // `broker:1999` gives host `broker` and port 1999.
    client->settings().serverHost = broker.substr(0, colon);
    client->settings().serverPort = colon == std::string::npos ? 1883 : std::atoi(broker.c_str() + colon + 1);
    client->settings().appId = app;
    roomhost::HostConsole console(client, [](const std::string& line) { std::cout << line << std::endl; });
    if (!console.Connect()) return 1;
    // This normally only records the room; the join follows from the connected notice, which the
    // loop below lets through.
    console.Run("join " + room);
    // Each pass sleeps at least 2 ms, so joining gets at least ten seconds unless the client
    // disconnects first.
    for (int i = 0; i < 5000 && !client->inRoom() && client->connectionState() != platform::ClientState::Disconnected; ++i)
        console.Wait(0.002);
    if (!client->inRoom()) {
        std::cerr << "room-host: could not join " << room << "\n";
        return 1;
    }
    bool ok = true;
    auto runAll = [&](std::istream& in) {
        std::string line;
        while (!console.quit() && std::getline(in, line)) ok = console.Run(line) && ok;
    };
    for (const auto& l : lines) ok = console.Run(l) && ok;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (script == "-") ok = console.RunInput(STDIN_FILENO, &g_stop) && ok;
    else if (!script.empty()) {
        std::ifstream file(script);
        if (!file) {
            std::cerr << "room-host: cannot read " << script << "\n";
            return 1;
        }
        runAll(file);
    }
    // Notices prompted by the last lines are still printed here, and the wait after LeaveRoom
    // services the client once more before the process ends.
    console.Wait(0.2);
    client->LeaveRoom();
    console.Wait(0.1);
    return ok ? 0 : 2;
}
