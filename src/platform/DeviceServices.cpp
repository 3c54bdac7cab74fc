/*
 * Holds the process-wide services object, built on the first call to Current.
 */
#include "platform/DeviceServices.h"

namespace platform {

DeviceServices& DeviceServices::Current() {
    static DeviceServices services;
    return services;
}

}  // namespace platform
