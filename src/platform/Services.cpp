#include "platform/Services.h"

namespace platform {

// The set is built on the first call, with null pointers.
Services& Services::Current() {
    static Services services;
    return services;
}

}  // namespace platform
