#pragma once
// The two stored forms of the content records. Each persisted record lists its
// persisted fields once, in declaration order:
//
//     template <class Self, class Visitor>
//     static void Fields(Self& self, Visitor& v) { v("slug", self.slug); ... }
//
// and that list drives both the JSON form (keys are the field names; absent
// texts, arrays and records are null) and the binary form (cereal archives).
// Fields left out of the list are not persisted and come back at their
// defaults. A record may define AfterStoredRead() (JSON form) or
// AfterBinaryRead() (binary form) to restore what that form cannot hold. The
// record's cereal hook is
//
//     template <class Archive> void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
#include <chrono>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "content/DateTime.h"
#include "content/RecordArray.h"
#include "content/ServiceJson.h"

namespace content {

namespace storedform {

struct ProbeVisitor {
    template <class T>
    void operator()(const char*, T&) {}
};

template <class T>
concept Record = requires(T& t, ProbeVisitor& v) { T::Fields(t, v); };

template <class T>
concept HasAfterStoredRead = requires(T& t) { t.AfterStoredRead(); };

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// ---- JSON form ---------------------------------------------------------

template <class T>
OrderedJson ToJsonValue(const T& value);

class JsonWriter {
public:
    template <class T>
    void operator()(const char* name, const T& field) {
        json_[name] = ToJsonValue(field);
    }
    OrderedJson Take() { return std::move(json_); }

private:
    OrderedJson json_ = OrderedJson::object();
};

template <class T>
OrderedJson ToJsonValue(const T& value) {
    if constexpr (std::is_same_v<T, DateTime>) {
        return FormatDateTime(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? ToJsonValue(*value) : OrderedJson(nullptr);
    } else if constexpr (IsSharedPtr<T>::value) {
        return value ? ToJsonValue(*value) : OrderedJson(nullptr);
    } else if constexpr (Record<T>) {
        JsonWriter writer;
        T::Fields(value, writer);
        return writer.Take();
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
        OrderedJson array = OrderedJson::array();
        for (const auto& element : value) array.push_back(ToJsonValue(element));
        return array;
    } else {
        return OrderedJson(value);
    }
}

template <class T>
void FromJsonValue(const Json& json, T& field, const std::string& what);

class JsonReader {
public:
    explicit JsonReader(const Json& json) : json_(json) {}
    template <class T>
    void operator()(const char* name, T& field) {
        auto it = json_.find(name);
        if (it == json_.end()) return;  // keys missing from the form keep their defaults
        FromJsonValue(*it, field, name);
    }

private:
    const Json& json_;
};

template <class T>
void FromJsonValue(const Json& json, T& field, const std::string& what) {
    if constexpr (IsOptional<T>::value) {
        if (json.is_null()) {
            field.reset();
        } else {
            typename T::value_type value{};
            FromJsonValue(json, value, what);
            field = std::move(value);
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        if (json.is_null()) {
            field.reset();
        } else {
            auto value = std::make_shared<typename T::element_type>();
            FromJsonValue(json, *value, what);
            field = std::move(value);
        }
    } else if constexpr (Record<T>) {
        servicejson::ExpectObject(json, what);
        JsonReader reader(json);
        T::Fields(field, reader);
        if constexpr (HasAfterStoredRead<T>) field.AfterStoredRead();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (json.is_null()) {
            field.clear();
        } else {
            field = servicejson::AsText(json, what);
        }
    } else if constexpr (std::is_same_v<T, DateTime>) {
        auto parsed = ParseDateTime(servicejson::AsText(json, what));
        if (!parsed) throw ParseError(what + " is not a date-time");
        field = *parsed;
    } else if constexpr (std::is_same_v<T, float>) {
        if (!json.is_null()) field = servicejson::AsFloat(json, what);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) throw ParseError(what + " is not a truth value");
        field = json.get<bool>();
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        auto number = platform::JsonAs<std::int32_t>(json);
        if (!number) throw ParseError(what + " is not a 32-bit whole number");
        field = static_cast<T>(number.value);
    } else {
        if (!json.is_array()) throw ParseError(what + " is not an array");
        field.clear();
        field.reserve(json.size());
        for (const auto& element : json) {
            typename T::value_type value{};
            if constexpr (IsSharedPtr<typename T::value_type>::value) {
                if (element.is_null()) throw ParseError(what + " holds a null entry");
            }
            FromJsonValue(element, value, what);
            field.push_back(std::move(value));
        }
    }
}

// ---- binary form -------------------------------------------------------

template <class Archive>
class ArchiveFields {
public:
    explicit ArchiveFields(Archive& archive) : archive_(archive) {}
    template <class T>
    void operator()(const char*, T& field) {
        if constexpr (std::is_same_v<std::remove_const_t<T>, DateTime>) {
            std::int64_t micros = field.time_since_epoch().count();
            archive_(micros);
            if constexpr (Archive::is_loading::value) field = DateTime(std::chrono::microseconds(micros));
        } else {
            archive_(const_cast<std::remove_const_t<T>&>(field));
        }
    }

private:
    Archive& archive_;
};

template <class T>
concept HasAfterBinaryRead = requires(T& t) { t.AfterBinaryRead(); };

// The body of every record's cereal serialize function.
template <class Archive, class T>
void ArchiveRecord(Archive& archive, T& record) {
    ArchiveFields<Archive> fields(archive);
    T::Fields(record, fields);
    if constexpr (Archive::is_loading::value && HasAfterBinaryRead<T>) record.AfterBinaryRead();
}

}  // namespace storedform

// The JSON form of a record, keys in field order.
template <storedform::Record T>
OrderedJson ToStoredJson(const T& record) {
    return storedform::ToJsonValue(record);
}

// Reads the JSON form; keys it lacks keep their defaults. Throws ParseError.
template <storedform::Record T>
T FromStoredJson(const Json& json) {
    T record{};
    storedform::FromJsonValue(json, record, "record");
    return record;
}

// The same without exceptions: `record` is replaced only on success.
template <storedform::Record T>
bool FromStoredJson(const Json& json, T& record, std::string& error) {
    try {
        record = FromStoredJson<T>(json);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace content

