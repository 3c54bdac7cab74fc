/*
 * Looks up keys in JSON objects and converts their values to C++ types, reporting trouble through
 * a status. JsonFind is the common lookup and treats null like a missing key; the JsonAs
 * specialisations each convert one value already found. Integer targets are range-checked before
 * narrowing, and text counts as a number only under AcceptText. The JsonGetOr overloads sit on top
 * and swap any failed read for a fallback.
 */
#include "platform/JsonRead.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

template <class T>
JsonResult<T> Ok(T value) {
    return {JsonReadStatus::Ok, std::move(value)};
}

template <class T>
JsonResult<T> Fail(JsonReadStatus status) {
    return {status, T{}};
}

// A number sent as text, parsed whole and locale-free.
template <class N>
JsonResult<N> FromText(const std::string& text) {
    N value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // On overflow from_chars still moves ptr past the whole number, so for a 32-bit target
    // "99999999999" is out of range while "99999999999x" is the wrong type.
    if (ec == std::errc::result_out_of_range && ptr == end) return Fail<N>(JsonReadStatus::OutOfRange);
    if (ec != std::errc() || ptr != end || text.empty()) return Fail<N>(JsonReadStatus::WrongType);
    if constexpr (std::is_floating_point_v<N>) {
        // from_chars accepts "inf" and "nan" as floating-point text; they are refused here.
        if (!std::isfinite(value)) return Fail<N>(JsonReadStatus::WrongType);
    }
    return Ok(value);
}

template <class I>
JsonResult<I> IntegerFromDouble(double d) {
    // A whole value such as 3.0 is accepted as 3, while 3.5 is the wrong type.
    if (!std::isfinite(d) || d != std::trunc(d)) return Fail<I>(JsonReadStatus::WrongType);
    // Both bounds are powers of two, exact in a double.
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    // The largest 64-bit integer has no exact double and would round up to 2^63, so the upper
    // bound is the negated minimum and is excluded. For 32 bits, 2147483647.0 passes and
    // 2147483648.0 does not. The check must precede the cast, which is undefined outside the
    // range.
    constexpr double hiExclusive = -lo;
    if (d < lo || d >= hiExclusive) return Fail<I>(JsonReadStatus::OutOfRange);
    return Ok(static_cast<I>(d));
}

template <class I>
JsonResult<I> ReadInteger(const Json& value, JsonNumbers numbers) {
    // is_number_integer is also true for unsigned values, so the second test singles out the
    // signed ones.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        auto v = value.get<std::int64_t>();
        if constexpr (sizeof(I) < sizeof(std::int64_t)) {
            if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
                return Fail<I>(JsonReadStatus::OutOfRange);
        }
        return Ok(static_cast<I>(v));
    }
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        // Compared as unsigned, so that a value of 2^63 or more is caught before it could turn
        // negative.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return Fail<I>(JsonReadStatus::OutOfRange);
        return Ok(static_cast<I>(v));
    }
    if (value.is_number_float()) return IntegerFromDouble<I>(value.get<double>());
    if (numbers == JsonNumbers::AcceptText && value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Integer parsing goes first because a double would lose digits above 2^53, as in
        // "9007199254740993". Only a wrong-type result falls through: "1e3" stops at the "e", is
        // parsed again as a double and yields 1000. An out-of-range result is returned as it is.
        auto asInteger = FromText<I>(text);
        if (asInteger.status != JsonReadStatus::WrongType) return asInteger;
        auto asDouble = FromText<double>(text);
        if (!asDouble) return Fail<I>(asDouble.status);
        return IntegerFromDouble<I>(asDouble.value);
    }
    return Fail<I>(JsonReadStatus::WrongType);
}

JsonResult<float> FloatFromDouble(double d) {
    // 1e39 is beyond the largest float, about 3.4e38, and is refused; infinities and NaN pass
    // through.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Fail<float>(JsonReadStatus::OutOfRange);
    return Ok(static_cast<float>(d));
}

}  // namespace

// A value that is no object behaves like one without the key. The result points into `object`, so
// it must not be used after that object is gone or changed.
const Json* JsonFind(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool JsonHas(const Json& object, std::string_view key) { return JsonFind(object, key) != nullptr; }

template <>
JsonResult<std::int32_t> JsonAs<std::int32_t>(const Json& value, JsonNumbers numbers) {
    return ReadInteger<std::int32_t>(value, numbers);
}

template <>
JsonResult<std::int64_t> JsonAs<std::int64_t>(const Json& value, JsonNumbers numbers) {
    return ReadInteger<std::int64_t>(value, numbers);
}

template <>
JsonResult<double> JsonAs<double>(const Json& value, JsonNumbers numbers) {
    // Integers are accepted too; those beyond 2^53 may be rounded.
    if (value.is_number()) return Ok(value.get<double>());
    if (numbers == JsonNumbers::AcceptText && value.is_string())
        return FromText<double>(value.get_ref<const std::string&>());
    return Fail<double>(JsonReadStatus::WrongType);
}

template <>
JsonResult<float> JsonAs<float>(const Json& value, JsonNumbers numbers) {
    if (value.is_number_float()) return FloatFromDouble(value.get<double>());
    // No range check is needed, as even the largest 64-bit integer is far below the float limit,
    // but digits beyond 2^24 may be rounded away.
    if (value.is_number_unsigned()) return Ok(static_cast<float>(value.get<std::uint64_t>()));
    if (value.is_number_integer()) return Ok(static_cast<float>(value.get<std::int64_t>()));
    if (numbers == JsonNumbers::AcceptText && value.is_string())
        return FromText<float>(value.get_ref<const std::string&>());
    return Fail<float>(JsonReadStatus::WrongType);
}

template <>
JsonResult<bool> JsonAs<bool>(const Json& value, JsonNumbers) {
    // There is no conversion from 0, 1 or "true", and the number mode is ignored.
    if (value.is_boolean()) return Ok(value.get<bool>());
    return Fail<bool>(JsonReadStatus::WrongType);
}

template <>
JsonResult<std::string> JsonAs<std::string>(const Json& value, JsonNumbers) {
    if (value.is_string()) return Ok(value.get<std::string>());
    return Fail<std::string>(JsonReadStatus::WrongType);
}

JsonResult<const Json*> JsonGetArray(const Json& object, std::string_view key) {
    const Json* value = JsonFind(object, key);
    if (!value) return {};
    if (!value->is_array()) return Fail<const Json*>(JsonReadStatus::WrongType);
    return Ok(value);
}

JsonResult<const Json*> JsonGetObject(const Json& object, std::string_view key) {
    const Json* value = JsonFind(object, key);
    if (!value) return {};
    if (!value->is_object()) return Fail<const Json*>(JsonReadStatus::WrongType);
    return Ok(value);
}

namespace {
// An absent key, a wrong type and an out-of-range number all give the fallback, so a caller who
// must tell them apart needs the status from JsonGet.
template <class T>
T GetOr(const Json& object, std::string_view key, T fallback, JsonNumbers numbers) {
    auto r = JsonGet<T>(object, key, numbers);
    return r ? std::move(r.value) : std::move(fallback);
}
}  // namespace

std::int32_t JsonGetOr(const Json& object, std::string_view key, std::int32_t fallback, JsonNumbers numbers) {
    return GetOr(object, key, fallback, numbers);
}
std::int64_t JsonGetOr(const Json& object, std::string_view key, std::int64_t fallback, JsonNumbers numbers) {
    return GetOr(object, key, fallback, numbers);
}
float JsonGetOr(const Json& object, std::string_view key, float fallback, JsonNumbers numbers) {
    return GetOr(object, key, fallback, numbers);
}
double JsonGetOr(const Json& object, std::string_view key, double fallback, JsonNumbers numbers) {
    return GetOr(object, key, fallback, numbers);
}
bool JsonGetOr(const Json& object, std::string_view key, bool fallback) {
    return GetOr(object, key, fallback, JsonNumbers::Strict);
}
std::string JsonGetOr(const Json& object, std::string_view key, std::string_view fallback) {
    return GetOr(object, key, std::string(fallback), JsonNumbers::Strict);
}
// Without this overload a string literal as fallback would pick the bool version, because pointer
// to bool is a built-in conversion and beats the one to string_view. A null fallback gives an
// empty string.
std::string JsonGetOr(const Json& object, std::string_view key, const char* fallback) {
    return GetOr(object, key, std::string(fallback ? fallback : ""), JsonNumbers::Strict);
}

}  // namespace platform
