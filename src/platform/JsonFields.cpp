#include "platform/JsonFields.h"

namespace platform {

JsonFields::JsonFields(const Json& object, std::string context) : object_(object), context_(std::move(context)) {
    if (!object_.is_object()) Fail("not a JSON object");
}

void JsonFields::Fail(std::string message) {
    if (!ok_) return;
    ok_ = false;
    error_ = context_.empty() ? std::move(message) : context_ + ": " + message;
}

void JsonFields::Failed(std::string_view key, JsonReadStatus status, std::string_view wanted) {
    std::string quoted = "\"" + std::string(key) + "\"";
    switch (status) {
        case JsonReadStatus::Absent: Fail("missing key " + quoted); break;
        case JsonReadStatus::WrongType: Fail(quoted + " is not " + std::string(wanted)); break;
        case JsonReadStatus::OutOfRange: Fail(quoted + " is out of range"); break;
        case JsonReadStatus::Ok: break;
    }
}

const Json* JsonFields::Container(std::string_view key, bool required, bool array) {
    if (!ok_) return nullptr;
    auto r = array ? JsonGetArray(object_, key) : JsonGetObject(object_, key);
    if (r) return r.value;
    if (r.status != JsonReadStatus::Absent || required) Failed(key, r.status, array ? "an array" : "an object");
    return nullptr;
}

}  // namespace platform
