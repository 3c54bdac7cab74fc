/*
 * Turns lines of text into calls on a room client and turns the client's notices back into lines
 * of text. A line is split into words, its first word picks the action, and the remaining
 * KEY=VALUE words become a table for the property and event calls. Replies come separately:
 * servicing the client calls the On... methods, which write to the output. A join asked for before
 * the connection is ready is remembered and carried out by the connected notice, so the client
 * must be serviced for it to happen.
 */
#include "room-host/HostConsole.h"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <thread>

namespace roomhost {

using platform::RoomTable;
using platform::RoomValue;

// Splits at blanks that lie outside quotes and braces, and keeps those marks in the word for
// ParseValue to read. `set t="x y" k={a=1 b=2}` gives three words: `set`, `t="x y"` and `k={a=1
// b=2}`. Braces inside quotes don't count towards the depth. Runs of blanks give no empty words,
// which Run relies on when it looks at the first character of the first word.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '{') ++depth;
        if (!quoted && c == '}') --depth;
        if (!quoted && depth == 0 && (c == ' ' || c == '\t')) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before the next word
            // is gathered.
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

namespace {

// Tries the forms from the strictest to the loosest: quoted text, true or false, a table, a
// suffixed number, a plain number, and at last bare text. Only a bad nested table fails, since
// anything else unmatched is kept as text. `7` becomes a double, `7i` an integer and `7x` text.
// Bare `inf` and `nan` are read as doubles by from_chars, so quote them to send the words.
std::optional<RoomValue> ParseValue(const std::string& text, std::string& error) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return RoomValue(text.substr(1, text.size() - 2));
    if (text == "true") return RoomValue(true);
    if (text == "false") return RoomValue(false);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        // With the outer braces gone, the inside is split afresh and parsed by the same rules, so
        // tables nest. `{a=1 b={c=2}}` gives a as a number and b as a table; `{}` gives an empty
        // table.
        auto table = ParseAssignments(SplitWords(text.substr(1, text.size() - 2)), error);
        if (!table) return std::nullopt;
        return RoomValue(std::move(*table));
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (!text.empty() && (text.back() == 'f' || text.back() == 'i')) {
        if (text.back() == 'f') {
            float f = 0;
            auto r = std::from_chars(begin, end - 1, f);
            // The number must reach right up to the suffix. `half` ends in f but has no number
            // before it, so it falls through and ends as text.
            if (r.ec == std::errc() && r.ptr == end - 1) return RoomValue(f);
        } else {
            std::int64_t i = 0;
            auto r = std::from_chars(begin, end - 1, i);
            if (r.ec == std::errc() && r.ptr == end - 1) return RoomValue(i);
        }
    }
    double d = 0;
    auto r = std::from_chars(begin, end, d);
    if (!text.empty() && r.ec == std::errc() && r.ptr == end) return RoomValue(d);
    return RoomValue(text);
}

}  // namespace

// Cuts each word at its first '=', so `k=a=b` gives key k with the text `a=b`, and `k=` gives
// empty text. A repeated key keeps its last value. One bad word drops the whole table, so callers
// never send part of a line.
std::optional<RoomTable> ParseAssignments(const std::vector<std::string>& words, std::string& error) {
    RoomTable table;
    for (const auto& w : words) {
        const auto eq = w.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "not KEY=VALUE: " + w;
            return std::nullopt;
        }
        auto value = ParseValue(w.substr(eq + 1), error);
        if (!value) return std::nullopt;
        table.insert_or_assign(w.substr(0, eq), std::move(*value));
    }
    return table;
}

HostConsole::HostConsole(std::shared_ptr<platform::RoomClient> client, Output out)
    : client_(std::move(client)), out_(std::move(out)) {
    client_->SetLocalPlayerName("host_Host");
    client_->SetLocalPlayerProperties({{"mode", "ziview_mode_host"}, {"display_name", "Host"}, {"type", "host"}},
                                      false);
    // The handler captures this, so the console must still exist whenever the client delivers an
    // event.
    client_->AddEventHandler([this](std::uint8_t code, const RoomTable* content, int sender) {
        out_("event " + std::to_string(code) + " from " + std::to_string(sender) + " " +
             (content ? platform::ToText(*content) : std::string("(not a table)")));
    });
}

bool HostConsole::Connect(const std::string& version) { return client_->ConnectUsingSettings(version); }

bool HostConsole::Run(const std::string& line) {
    const auto words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') return true;
    const std::string& verb = words[0];
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    std::string error;
    if (verb == "join" && rest.size() == 1) {
        // The room is stored before the state is checked. If the client is not at the master yet,
        // OnConnectedToMaster makes the join, so true here means the request was taken, not that
        // the room was entered.
        pendingRoom_ = rest[0];
        if (client_->connectionState() == platform::ClientState::ConnectedToMaster) client_->JoinOrCreateRoom(rest[0]);
        return true;
    }
    if (verb == "wait" && rest.size() == 1) {
        double seconds = 0;
        std::from_chars(rest[0].data(), rest[0].data() + rest[0].size(), seconds);
        Wait(seconds);
        return true;
    }
    if (verb == "leave") return client_->LeaveRoom();
    if (verb == "quit") {
        quit_ = true;
        return true;
    }
    if (verb == "set" || verb == "player") {
        auto table = ParseAssignments(rest, error);
        if (!table) {
            out_("error " + error);
            return false;
        }
        if (verb == "set") client_->SetRoomProperties(*table, false);
        else client_->SetLocalPlayerProperties(*table, false);
        return true;
    }
    if (verb == "event" && !rest.empty()) {
        // from_chars leaves the variable alone when it reads no number, so -1 makes such text fail
        // the range check. The range is what fits the one-byte code sent below.
        int code = -1;
        std::from_chars(rest[0].data(), rest[0].data() + rest[0].size(), code);
        if (code < 0 || code > 255) {
            out_("error bad event code " + rest[0]);
            return false;
        }
        auto table = ParseAssignments(std::vector<std::string>(rest.begin() + 1, rest.end()), error);
        if (!table) {
            out_("error " + error);
            return false;
        }
        // group is an argument of the call, not content. In `event 5 group=2 x=1` it is taken out
        // and only x stays in the table. It is read before the erase because g points into the
        // table.
        int group = 0;
        if (const RoomValue* g = table->find_value("group")) {
            if (auto n = g->number()) group = static_cast<int>(*n);
            table->erase("group");
        }
        return client_->RaiseEvent(static_cast<std::uint8_t>(code), *table, static_cast<std::uint8_t>(group));
    }
    out_("error unknown line: " + line);
    return false;
}

void HostConsole::Service() { client_->Service(*this); }

void HostConsole::Wait(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Testing at the end means the room is serviced at least once, even for zero seconds.
    do {
        Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
}

bool HostConsole::RunInput(int fd, const volatile std::sig_atomic_t* stop) {
    bool ok = true;
    std::string pending;
    char chunk[4096];
    auto stopped = [&] { return quit_ || (stop && *stop); };
    while (!stopped()) {
        pollfd in{fd, POLLIN, 0};
        // The 20 ms limit lets the loop service the room and notice a stop while no input comes. A
        // timeout or an interrupted poll goes back to the stop test without reading, which could
        // block.
        const int ready = ::poll(&in, 1, 20);
        Service();
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(got));
        // A read may end in the middle of a line. From "join a\nset k", `join a` runs and `set k`
        // waits in pending for its newline. Testing stopped() before each line keeps lines after a
        // quit from running.
        for (auto nl = pending.find('\n'); nl != std::string::npos && !stopped(); nl = pending.find('\n')) {
            // Run stands first so that an earlier failure doesn't short-circuit it; later lines
            // still run and ok stays false.
            ok = Run(pending.substr(0, nl)) && ok;
            pending.erase(0, nl + 1);
        }
    }
    if (!pending.empty() && !stopped()) ok = Run(pending) && ok;
    return ok;
}

void HostConsole::OnConnectedToMaster() {
    out_("connected");
    // pendingRoom_ is kept after the join, so a later connected notice outside a room joins it
    // again.
    if (!pendingRoom_.empty() && !client_->inRoom()) client_->JoinOrCreateRoom(pendingRoom_);
}
void HostConsole::OnJoinedRoom() {
    out_("joined " + client_->roomName() + " as " + std::to_string(client_->localActorNumber()));
}
void HostConsole::OnPhotonJoinRoomFailed(const std::string& why) { out_("join failed " + why); }
void HostConsole::OnPhotonPlayerConnected(const platform::RoomPlayer& p) {
    out_("player +" + std::to_string(p.actorNumber) + " " + platform::ToText(p.properties));
}
void HostConsole::OnPhotonPlayerDisconnected(const platform::RoomPlayer& p) {
    out_("player -" + std::to_string(p.actorNumber));
}
void HostConsole::OnPhotonCustomRoomPropertiesChanged(const RoomTable& table) { out_("room " + platform::ToText(table)); }
void HostConsole::OnDisconnectedFromPhoton() { out_("disconnected"); }
void HostConsole::OnConnectionFail(platform::DisconnectCause cause) {
    out_(std::string("connection lost ") + platform::ToString(cause));
}
void HostConsole::OnFailedToConnectToPhoton(platform::DisconnectCause cause) {
    out_(std::string("cannot connect ") + platform::ToString(cause));
}

}  // namespace roomhost
