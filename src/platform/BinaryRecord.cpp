/*
 * Logs why a load failed, keeping the logger out of the template header.
 */
#include "platform/BinaryRecord.h"

#include "engine/Debug.h"

namespace platform {

void BinaryRecord::WarnLoadFailure(const std::string& error) {
    engine::Debug::LogWarning("Serializer:Load: " + error);
}

}  // namespace platform
