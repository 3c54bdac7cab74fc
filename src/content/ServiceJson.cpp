/*
 * Reads typed values out of the service's JSON and turns each mismatch into a ParseError that
 * names the key. The public readers are thin wrappers that choose a type and the wording of the
 * error. Lookups go through Find, conversions through As, and ReadOptional and ReadRequired
 * combine the two, differing in what an absent key does.
 */
#include "content/ServiceJson.h"


namespace content::servicejson {

namespace {

std::string Quoted(std::string_view key) {
    std::string quoted;
    quoted.reserve(key.size() + 2);
    quoted += '"';
    quoted.append(key);
    quoted += '"';
    return quoted;
}

}  // namespace

void ExpectObject(const Json& value, std::string_view what) {
    if (!value.is_object()) throw ParseError(std::string(what) + " is not an object");
}

const Json* Find(const Json& object, std::string_view key) {
    ExpectObject(object, "the value holding " + Quoted(key));
    return platform::JsonFind(object, key);
}

bool Has(const Json& object, std::string_view key) {
    return Find(object, key) != nullptr;
}

namespace {

// Turns the status of JsonAs into a value or a ParseError. `kind` completes the message: a number
// under the key slug, read with the kind "a text", gives "slug" is not a text.
template <platform::JsonScalar T>
T As(const Json& value, std::string_view what, const char* kind) {
    auto result = platform::JsonAs<T>(value);
    switch (result.status) {
        case platform::JsonReadStatus::Ok:
            return std::move(result.value);
        case platform::JsonReadStatus::OutOfRange:
            throw ParseError(std::string(what) + " is out of range");
        default:
            throw ParseError(std::string(what) + " is not " + kind);
    }
}

// T is the type read and Field the type stored, so one body serves both std::string and OptText.
// As throws before the assignment, so a value of the wrong kind leaves the field as it was.
template <platform::JsonScalar T, class Field>
bool ReadOptional(const Json& object, std::string_view key, Field& field, const char* kind) {
    const Json* value = Find(object, key);
    if (!value) return false;
    field = As<T>(*value, Quoted(key), kind);
    return true;
}

template <platform::JsonScalar T>
T ReadRequired(const Json& object, std::string_view key, const char* kind) {
    const Json* value = Find(object, key);
    // A key holding null ends up here too, because Find reports it as absent.
    if (!value) throw ParseError("missing required key " + Quoted(key));
    return As<T>(*value, Quoted(key), kind);
}

}  // namespace

std::string AsText(const Json& value, std::string_view what) {
    return As<std::string>(value, what, "a text");
}

float AsFloat(const Json& value, std::string_view what) {
    return As<float>(value, what, "a number");
}

bool ReadText(const Json& object, std::string_view key, std::string& field) {
    return ReadOptional<std::string>(object, key, field, "a text");
}

bool ReadText(const Json& object, std::string_view key, OptText& field) {
    return ReadOptional<std::string>(object, key, field, "a text");
}

bool ReadFloat(const Json& object, std::string_view key, float& field) {
    return ReadOptional<float>(object, key, field, "a number");
}

bool ReadBool(const Json& object, std::string_view key, bool& field) {
    return ReadOptional<bool>(object, key, field, "a truth value");
}

std::string RequireText(const Json& object, std::string_view key) {
    return ReadRequired<std::string>(object, key, "a text");
}

float RequireFloat(const Json& object, std::string_view key) {
    return ReadRequired<float>(object, key, "a number");
}

const Json* FindArray(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (value && !value->is_array()) throw ParseError(Quoted(key) + " is not an array");
    return value;
}

const Json* FindObject(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (value && !value->is_object()) throw ParseError(Quoted(key) + " is not an object");
    return value;
}

// An absent key, a null and an empty array all give null, so a caller that tests the result skips
// all three alike. A value of another kind still throws, in FindArray.
const Json* FindNonEmptyArray(const Json& object, std::string_view key) {
    const Json* value = FindArray(object, key);
    return value && !value->empty() ? value : nullptr;
}

}  // namespace content::servicejson
