/*
 * Holds the process's one set of services, built on first use.
 */
#include "content/ContentServices.h"

namespace content {

ContentServices& ContentServices::Current() {
    static ContentServices services;
    return services;
}

}  // namespace content
