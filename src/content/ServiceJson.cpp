#include "content/ServiceJson.h"

#include <cfloat>
#include <cmath>

namespace content::servicejson {

namespace {

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

}  // namespace

void ExpectObject(const Json& value, std::string_view what) {
    if (!value.is_object()) throw ParseError(std::string(what) + " is not an object");
}

const Json* Find(const Json& object, std::string_view key) {
    ExpectObject(object, "the value holding " + Quoted(key));
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

bool Has(const Json& object, std::string_view key) {
    return Find(object, key) != nullptr;
}

std::string AsText(const Json& value, std::string_view what) {
    if (!value.is_string()) throw ParseError(std::string(what) + " is not a text");
    return value.get<std::string>();
}

float AsFloat(const Json& value, std::string_view what) {
    if (!value.is_number()) throw ParseError(std::string(what) + " is not a number");
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) {
        throw ParseError(std::string(what) + " is out of range");
    }
    return static_cast<float>(d);
}

bool ReadText(const Json& object, std::string_view key, std::string& field) {
    const Json* value = Find(object, key);
    if (!value) return false;
    field = AsText(*value, Quoted(key));
    return true;
}

bool ReadText(const Json& object, std::string_view key, OptText& field) {
    const Json* value = Find(object, key);
    if (!value) return false;
    field = AsText(*value, Quoted(key));
    return true;
}

bool ReadFloat(const Json& object, std::string_view key, float& field) {
    const Json* value = Find(object, key);
    if (!value) return false;
    field = AsFloat(*value, Quoted(key));
    return true;
}

bool ReadBool(const Json& object, std::string_view key, bool& field) {
    const Json* value = Find(object, key);
    if (!value) return false;
    if (!value->is_boolean()) throw ParseError(Quoted(key) + " is not a truth value");
    field = value->get<bool>();
    return true;
}

std::string RequireText(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (!value) throw ParseError("missing required key " + Quoted(key));
    return AsText(*value, Quoted(key));
}

float RequireFloat(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (!value) throw ParseError("missing required key " + Quoted(key));
    return AsFloat(*value, Quoted(key));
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

const Json* FindNonEmptyArray(const Json& object, std::string_view key) {
    const Json* value = FindArray(object, key);
    return value && !value->empty() ? value : nullptr;
}

}  // namespace content::servicejson
