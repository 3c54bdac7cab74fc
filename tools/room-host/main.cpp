// room-host: the session's host console. Joins a room over the room broker
// and runs lines of its language from the command line, a script file or
// standard input (as they are typed), printing what the room reports. Ctrl-C
// or TERM leaves the room before it ends.
#include <CLI/CLI.hpp>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>

#include "platform/MqttRoomClient.h"
#include "room-host/HostConsole.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

// Lines from standard input as they are typed, the room serviced meanwhile, so
// the console reports who joins while a presenter thinks about the next line.
bool RunInteractive(roomhost::HostConsole& console) {
    bool ok = true;
    std::string pending;
    char chunk[4096];
    while (!console.quit() && !g_stop) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, 20);
        console.Service();
        if (ready <= 0) continue;
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) break;  // the end of the input ends the session
        pending.append(chunk, static_cast<std::size_t>(got));
        for (auto nl = pending.find('\n'); nl != std::string::npos && !console.quit(); nl = pending.find('\n')) {
            ok = console.Run(pending.substr(0, nl)) && ok;
            pending.erase(0, nl + 1);
        }
    }
    if (!pending.empty() && !console.quit() && !g_stop) ok = console.Run(pending) && ok;
    return ok;
}

}  // namespace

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
    client->settings().serverHost = broker.substr(0, colon);
    client->settings().serverPort = colon == std::string::npos ? 1883 : std::atoi(broker.c_str() + colon + 1);
    client->settings().appId = app;
    roomhost::HostConsole console(client, [](const std::string& line) { std::cout << line << std::endl; });
    if (!console.Connect()) return 1;
    console.Run("join " + room);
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
    if (script == "-") ok = RunInteractive(console) && ok;
    else if (!script.empty()) {
        std::ifstream file(script);
        if (!file) {
            std::cerr << "room-host: cannot read " << script << "\n";
            return 1;
        }
        runAll(file);
    }
    console.Wait(0.2);
    client->LeaveRoom();
    console.Wait(0.1);
    return ok ? 0 : 2;
}
