#pragma once
// The device's own view of its network, read without making a request. On
// Linux a default route counts as a local network. Tests replace the source.
#include <functional>

namespace binding {

class NetworkReachability {
public:
    enum class Kind { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
    using Source = std::function<Kind()>;

    static Kind Current();
    // An empty source puts the system's back.
    static void SetSource(Source source);
    // The system's answer: a default route in /proc/net/route.
    static Kind FromSystem();
};

}  // namespace binding
