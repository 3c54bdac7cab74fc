#pragma once
// The values of room and player property tables and of event payloads. Each
// value keeps its kind across the wire: text, bool, a 64-bit integer, a
// 32-bit float, a double, or a nested table. Keys are text.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform {

struct RoomTable;

// A nested table is shared and never changed in place, so copies are cheap
// and still behave as values.
using RoomTableRef = std::shared_ptr<const RoomTable>;

using RoomValueBase = std::variant<std::string, bool, std::int64_t, float, double, RoomTableRef>;

struct RoomValue : RoomValueBase {
    using RoomValueBase::RoomValueBase;
    RoomValue(const char* text) : RoomValueBase(std::string(text)) {}
    RoomValue(int number) : RoomValueBase(static_cast<std::int64_t>(number)) {}
    RoomValue(const RoomTable& table);
    RoomValue(RoomTable&& table);

    const std::string* text() const { return std::get_if<std::string>(this); }
    const bool* boolean() const { return std::get_if<bool>(this); }
    const RoomTable* table() const;
    // Any numeric kind, as a double.
    std::optional<double> number() const;

    bool operator==(const RoomValue& other) const;
};

struct RoomTable : std::map<std::string, RoomValue> {
    using std::map<std::string, RoomValue>::map;

    const RoomValue* find_value(const std::string& key) const {
        auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }
    // Keys of `other` replace or join ours; none is removed.
    void Merge(const RoomTable& other) {
        for (const auto& [key, value] : other) insert_or_assign(key, value);
    }
};

// A readable form for logs, keys in order: {"a"=1, "b"=(float)0.5, ...}.
std::string ToText(const RoomValue& value);
std::string ToText(const RoomTable& table);

// The shortest text that reads back as the same number, with "." always.
std::string NumberText(double value);
std::string NumberText(float value);

}  // namespace platform
