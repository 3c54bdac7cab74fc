/*
 * Keeps the reader's error state: failures all end in Fail, which clears ok_ and so turns later
 * reads into no-ops.
 */
#include "platform/JsonFields.h"

namespace platform {

JsonFields::JsonFields(const Json& object, std::string context) : object_(object), context_(std::move(context)) {
    if (!object_.is_object()) Fail("not a JSON object");
}

void JsonFields::Fail(std::string message) {
    if (!ok_) return;
    ok_ = false;
    error_.clear();
    if (!context_.empty()) error_.append(context_).append(": ");
    error_.append(message);
}

// With context "VRE", an absent "length" gives: VRE: missing key "length".
void JsonFields::Failed(std::string_view key, JsonReadStatus status, std::string_view wanted) {
    std::string message;
    if (status == JsonReadStatus::Absent) message.append("missing key ");
    message.append("\"").append(key).append("\"");
    if (status == JsonReadStatus::WrongType) message.append(" is not ").append(wanted);
    if (status == JsonReadStatus::OutOfRange) message.append(" is out of range");
    Fail(std::move(message));
}

const Json* JsonFields::Container(std::string_view key, bool required, bool array) {
    if (!ok_) return nullptr;
    auto r = array ? JsonGetArray(object_, key) : JsonGetObject(object_, key);
    if (r) return r.value;
    // An absent optional container returns null with ok() still true; callers need ok() to tell
    // that from a failure.
    if (r.status != JsonReadStatus::Absent || required) Failed(key, r.status, array ? "an array" : "an object");
    return nullptr;
}

}  // namespace platform
