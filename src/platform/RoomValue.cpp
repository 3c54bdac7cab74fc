/*
 * Implements the parts of a property value that need the complete table type: construction from a
 * table, access, comparison and text output. Tables sit behind shared pointers to const, so
 * comparison and printing follow the pointer and recurse through nested tables.
 */
#include "platform/RoomValue.h"

#include <charconv>
#include <cmath>

namespace platform {

RoomValue::RoomValue(const RoomTable& table) : RoomValueBase(std::make_shared<const RoomTable>(table)) {}
RoomValue::RoomValue(RoomTable&& table) : RoomValueBase(std::make_shared<const RoomTable>(std::move(table))) {}

const RoomTable* RoomValue::table() const {
    const auto* ref = std::get_if<RoomTableRef>(this);
    return ref ? ref->get() : nullptr;
}

std::optional<double> RoomValue::number() const {
    // Integers beyond 2^53 in magnitude may be rounded here.
    if (const auto* i = std::get_if<std::int64_t>(this)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<float>(this)) return static_cast<double>(*f);
    if (const auto* d = std::get_if<double>(this)) return *d;
    return std::nullopt;
}

bool RoomValue::operator==(const RoomValue& other) const {
    // Kinds must match first, so the integer 1 and the float 1 are different values.
    if (index() != other.index()) return false;
    if (const auto* a = std::get_if<RoomTableRef>(this)) {
        const auto& b = std::get<RoomTableRef>(other);
        if (!*a || !b) return !*a && !b;
        // Compares contents, not pointers. The map's comparison calls this operator again for each
        // nested value.
        return static_cast<const std::map<std::string, RoomValue>&>(**a) ==
               static_cast<const std::map<std::string, RoomValue>&>(*b);
    }
    // The cast to the variant base is needed: without it this operator would call itself forever.
    // A NaN is unequal even to itself.
    return static_cast<const RoomValueBase&>(*this) == static_cast<const RoomValueBase&>(other);
}

namespace {

// Kept generic so that a float is printed at its own precision: 0.1f gives "0.1", whereas widened
// to double it would give "0.10000000149011612".
template <typename T>
std::string Shortest(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string NumberText(double value) { return Shortest(value); }
std::string NumberText(float value) { return Shortest(value); }

std::string ToText(const RoomValue& value) {
    struct Visitor {
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return "(float)" + Shortest(f); }
        std::string operator()(double d) const { return Shortest(d); }
        std::string operator()(const RoomTableRef& t) const { return t ? ToText(*t) : "{}"; }
    };
    return std::visit(Visitor{}, static_cast<const RoomValueBase&>(value));
}

std::string ToText(const RoomTable& table) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : table) {
        if (!first) out += ", ";
        first = false;
        out += "\"" + key + "\"=" + ToText(value);
    }
    return out + "}";
}

}  // namespace platform
