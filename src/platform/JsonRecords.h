#pragma once
// Records to JSON and back. A record type R offers
//   OrderedJson ToJson() const;                            // keys in the record's field order
//   bool FromJson(const Json& in, std::string& error);     // fills *this, false on a bad document
// and these helpers carry lists of them. An absent list (a null shared_ptr or
// an empty optional) is written as null and read back absent; an empty list
// stays empty.
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonText.h"

namespace platform {

template <class R>
concept JsonWritableRecord = requires(const R& r) {
    { r.ToJson() } -> std::convertible_to<OrderedJson>;
};

template <class R>
concept JsonReadableRecord = std::default_initializable<R> && requires(R& r, const Json& in, std::string& error) {
    { r.FromJson(in, error) } -> std::same_as<bool>;
};

// Null when absent.
template <class T>
OrderedJson JsonOptional(const std::optional<T>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

template <JsonWritableRecord R>
OrderedJson RecordsToJson(const std::vector<R>& records) {
    OrderedJson out = OrderedJson::array();
    for (const R& r : records) out.push_back(r.ToJson());
    return out;
}

template <JsonWritableRecord R>
OrderedJson RecordsToJson(const std::shared_ptr<std::vector<R>>& records) {
    return records ? RecordsToJson(*records) : OrderedJson(nullptr);
}

template <JsonWritableRecord R>
OrderedJson RecordsToJson(const std::optional<std::vector<R>>& records) {
    return records ? RecordsToJson(*records) : OrderedJson(nullptr);
}

// Reads an array of records; on failure `out` keeps the records read so far
// and `error` names the failing index.
template <JsonReadableRecord R>
bool RecordsFromJson(const Json& array, std::vector<R>& out, std::string& error) {
    out.clear();
    if (!array.is_array()) {
        error = "not a JSON array";
        return false;
    }
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        R record{};
        std::string why;
        if (!record.FromJson(array[i], why)) {
            error = "entry " + std::to_string(i) + ": " + why;
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

// Null reads as absent (a null pointer).
template <JsonReadableRecord R>
bool RecordsFromJson(const Json& value, std::shared_ptr<std::vector<R>>& out, std::string& error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    auto list = std::make_shared<std::vector<R>>();
    bool ok = RecordsFromJson(value, *list, error);
    out = std::move(list);
    return ok;
}

template <JsonReadableRecord R>
bool RecordsFromJson(const Json& value, std::optional<std::vector<R>>& out, std::string& error) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    std::vector<R> list;
    bool ok = RecordsFromJson(value, list, error);
    out = std::move(list);
    return ok;
}

}  // namespace platform
