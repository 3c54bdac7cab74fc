/*
 * Answers from the installed source if there is one, otherwise by scanning the kernel's routing
 * table for a default route.
 */
#include "binding/NetworkReachability.h"

#include <fstream>
#include <sstream>
#include <string>

namespace binding {

namespace {

NetworkReachability::Source& CurrentSource() {
    static NetworkReachability::Source source;
    return source;
}

}  // namespace

NetworkReachability::Kind NetworkReachability::Current() {
    const Source& source = CurrentSource();
    return source ? source() : FromSystem();
}

void NetworkReachability::SetSource(Source source) { CurrentSource() = std::move(source); }

NetworkReachability::Kind NetworkReachability::FromSystem() {
    // If the file cannot be opened, both reads fail, the loop is skipped and the answer is
    // NotReachable.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface;
        std::string destination;
        fields >> iface >> destination;
        if (destination == "00000000" && iface != "lo") return Kind::ReachableViaLocalAreaNetwork;
    }
    return Kind::NotReachable;
}

}  // namespace binding
