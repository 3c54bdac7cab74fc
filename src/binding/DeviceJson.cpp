/*
 * Looks up keys in a JSON object and turns the values found there into plain text or a 32-bit
 * float, giving empty text or 0 for what does not fit.
 */
#include "binding/DeviceJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace binding::devicejson {

// The pointer leads into `object` itself, so it must not outlive that document or an edit of it.
const Json* Find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool Has(const Json& object, std::string_view key) { return Find(object, key) != nullptr; }

namespace {

template <class T>
std::string Shortest(T value) {
    // 64 characters hold the longest results here: 20 for a 64-bit integer, 24 for a shortest
    // double.
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc()) return {};
    return std::string(buffer.data(), end);
}

}  // namespace

std::string Text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return {};
        case Json::value_t::string: return value.get_ref<const std::string&>();
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer: return Shortest(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: return Shortest(value.get<std::uint64_t>());
        case Json::value_t::number_float: {
            double d = value.get<double>();
            return std::isfinite(d) ? Shortest(d) : std::string();
        }
        default: return {};
    }
}

float Number(const Json& value) {
    if (!value.is_number()) return 0.0f;
    double d = value.get<double>();
    if (!std::isfinite(d)) return 0.0f;
    // Clamping comes before the cast, because casting a double outside float's range is undefined:
    // 1e300 becomes the largest float.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::max();
    if (d < -kMax) return std::numeric_limits<float>::lowest();
    return static_cast<float>(d);
}

// An absent key leaves `field` as it was, while a null value clears it and still returns true.
bool ReadText(const Json& object, std::string_view key, std::string& field) {
    const Json* value = Find(object, key);
    if (!value) return false;
    field = Text(*value);
    return true;
}

}  // namespace binding::devicejson
