#include "platform/WorkerThread.h"

#include <pthread.h>

namespace platform {

std::string WorkerThread::FitName(std::string name) {
    if (name.size() <= kMaxNameLength) return name;
    std::size_t cut = kMaxNameLength;
    // Step back over continuation bytes so a multi-byte character is dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

std::string WorkerThread::CurrentName() {
    char buffer[64] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
    return buffer;
}

void WorkerThread::SetCurrentName(const std::string& name) {
    // Already fitted, so the call cannot fail on length; a name is cosmetic otherwise.
    pthread_setname_np(pthread_self(), name.c_str());
}

}  // namespace platform
