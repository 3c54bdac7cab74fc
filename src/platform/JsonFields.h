#pragma once
// Reads the fields of one JSON object into a record, in order, stopping at the
// first failure: once a read fails, every later read leaves its field alone,
// so the fields read before stay filled and error() says what went wrong.
//
//   JsonFields in(object, "VRE");
//   in.Optional("slug", slug).Required("length", length);
//   if (const Json* groups = in.OptionalArray("groups")) ...
//   if (!in.ok()) return in.error();
//
// Optional: absent or null leaves the field as it was. Required: absent or
// null fails. Present with the wrong kind, or a number out of range, fails
// either way.
#include <optional>
#include <string>
#include <string_view>

#include "platform/JsonRead.h"

namespace platform {

class JsonFields {
public:
    // `context` starts every error message, e.g. "VRE:ParseJSON". A value
    // that is no object fails at once. `object` must outlive the reader.
    explicit JsonFields(const Json& object, std::string context = {});

    bool ok() const noexcept { return ok_; }
    const std::string& error() const noexcept { return error_; }
    const Json& object() const noexcept { return object_; }

    bool Has(std::string_view key) const { return JsonHas(object_, key); }

    template <JsonScalar T>
    JsonFields& Optional(std::string_view key, T& field, JsonNumbers numbers = JsonNumbers::Strict) {
        Fetch<T>(key, numbers, false, field);
        return *this;
    }
    template <JsonScalar T>
    JsonFields& Optional(std::string_view key, std::optional<T>& field, JsonNumbers numbers = JsonNumbers::Strict) {
        Fetch<T>(key, numbers, false, field);
        return *this;
    }
    template <JsonScalar T>
    JsonFields& Required(std::string_view key, T& field, JsonNumbers numbers = JsonNumbers::Strict) {
        Fetch<T>(key, numbers, true, field);
        return *this;
    }
    template <JsonScalar T>
    JsonFields& Required(std::string_view key, std::optional<T>& field, JsonNumbers numbers = JsonNumbers::Strict) {
        Fetch<T>(key, numbers, true, field);
        return *this;
    }

    // The array or object, or null when absent (optional) or after a failure.
    const Json* OptionalArray(std::string_view key) { return Container(key, false, true); }
    const Json* RequiredArray(std::string_view key) { return Container(key, true, true); }
    const Json* OptionalObject(std::string_view key) { return Container(key, false, false); }
    const Json* RequiredObject(std::string_view key) { return Container(key, true, false); }

    // Records a failure of the caller's own (a nested record, a rule of its
    // own); the first failure is the one kept.
    void Fail(std::string message);

private:
    // Writes `field` only when the value was read.
    template <JsonScalar T, class Field>
    void Fetch(std::string_view key, JsonNumbers numbers, bool required, Field& field);
    void Failed(std::string_view key, JsonReadStatus status, std::string_view wanted);
    const Json* Container(std::string_view key, bool required, bool array);

    template <class T>
    static constexpr std::string_view KindName() {
        if constexpr (std::is_same_v<T, bool>) return "a bool";
        else if constexpr (std::is_same_v<T, std::string>) return "a text";
        else if constexpr (std::is_integral_v<T>) return "an integer";
        else return "a number";
    }

    const Json& object_;
    std::string context_;
    bool ok_ = true;
    std::string error_;
};

template <JsonScalar T, class Field>
void JsonFields::Fetch(std::string_view key, JsonNumbers numbers, bool required, Field& field) {
    if (!ok_) return;
    const Json* value = JsonFind(object_, key);
    if (!value) {
        if (required) Failed(key, JsonReadStatus::Absent, KindName<T>());
        return;
    }
    auto r = JsonAs<T>(*value, numbers);
    if (!r) {
        Failed(key, r.status, KindName<T>());
        return;
    }
    field = std::move(r.value);
}

}  // namespace platform
