/*
 * Holds the single shared hook set, created empty on first use.
 */
#include "device/NeighbourHooks.h"

namespace device {

NeighbourHooks& NeighbourHooks::Current() {
    static NeighbourHooks hooks;
    return hooks;
}

}  // namespace device
