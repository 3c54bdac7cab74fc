#pragma once
// Reading values out of parsed JSON without exceptions. A key is present when
// the object holds it with a value other than null. Numbers convert only when
// they fit the target: no silent wrap, no undefined double-to-float casts.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/JsonText.h"

namespace platform {

enum class JsonReadStatus {
    Ok,
    Absent,      // no such key, the value is null, or the container is no object
    WrongType,   // present with a value of another kind
    OutOfRange,  // a number that does not fit the target type
};

template <class T>
struct JsonResult {
    JsonReadStatus status = JsonReadStatus::Absent;
    T value{};

    explicit operator bool() const noexcept { return status == JsonReadStatus::Ok; }
};

// Whether a number may also be sent as text, such as "2.5".
enum class JsonNumbers { Strict, AcceptText };

template <class T>
concept JsonScalar = std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t> || std::same_as<T, float> ||
                     std::same_as<T, double> || std::same_as<T, bool> || std::same_as<T, std::string>;

// The value of `key` when present, else null.
const Json* JsonFind(const Json& object, std::string_view key);
bool JsonHas(const Json& object, std::string_view key);

// One value. Integers take integral numbers only (4 and 4.0, not 4.5); floats
// take any number within the float range; bool and text take only their kind.
template <JsonScalar T>
JsonResult<T> JsonAs(const Json& value, JsonNumbers numbers = JsonNumbers::Strict);
template <>
JsonResult<std::int32_t> JsonAs<std::int32_t>(const Json& value, JsonNumbers numbers);
template <>
JsonResult<std::int64_t> JsonAs<std::int64_t>(const Json& value, JsonNumbers numbers);
template <>
JsonResult<float> JsonAs<float>(const Json& value, JsonNumbers numbers);
template <>
JsonResult<double> JsonAs<double>(const Json& value, JsonNumbers numbers);
template <>
JsonResult<bool> JsonAs<bool>(const Json& value, JsonNumbers numbers);
template <>
JsonResult<std::string> JsonAs<std::string>(const Json& value, JsonNumbers numbers);

template <JsonScalar T>
JsonResult<T> JsonGet(const Json& object, std::string_view key, JsonNumbers numbers = JsonNumbers::Strict) {
    const Json* value = JsonFind(object, key);
    if (!value) return {};
    return JsonAs<T>(*value, numbers);
}

// Arrays and objects by key; the pointer stays valid while `object` lives.
JsonResult<const Json*> JsonGetArray(const Json& object, std::string_view key);
JsonResult<const Json*> JsonGetObject(const Json& object, std::string_view key);

// The value, or `fallback` when it is absent, of another kind or out of range.
std::int32_t JsonGetOr(const Json& object, std::string_view key, std::int32_t fallback,
                       JsonNumbers numbers = JsonNumbers::Strict);
std::int64_t JsonGetOr(const Json& object, std::string_view key, std::int64_t fallback,
                       JsonNumbers numbers = JsonNumbers::Strict);
float JsonGetOr(const Json& object, std::string_view key, float fallback, JsonNumbers numbers = JsonNumbers::Strict);
double JsonGetOr(const Json& object, std::string_view key, double fallback, JsonNumbers numbers = JsonNumbers::Strict);
bool JsonGetOr(const Json& object, std::string_view key, bool fallback);
std::string JsonGetOr(const Json& object, std::string_view key, std::string_view fallback);
std::string JsonGetOr(const Json& object, std::string_view key, const char* fallback);

}  // namespace platform
