#pragma once
// How the content records read the service's JSON: a key is present when it
// exists and is not null; an optional key that is absent leaves its field as
// it was; a required key that is absent, or a value of the wrong kind, stops
// the parse with a ParseError. Numbers are read as 32-bit floats.
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/RecordArray.h"
#include "platform/JsonRead.h"

namespace content {

using Json = platform::Json;
using OrderedJson = platform::OrderedJson;

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace servicejson {

// The value of a present key; null when absent (or null). Throws when `object`
// is not an object.
const Json* Find(const Json& object, std::string_view key);
bool Has(const Json& object, std::string_view key);

// Optional reads: true and the field set when the key is present.
bool ReadText(const Json& object, std::string_view key, std::string& field);
bool ReadText(const Json& object, std::string_view key, OptText& field);
bool ReadFloat(const Json& object, std::string_view key, float& field);
bool ReadBool(const Json& object, std::string_view key, bool& field);

// Required reads.
std::string RequireText(const Json& object, std::string_view key);
float RequireFloat(const Json& object, std::string_view key);

// A present array or object; null when absent. Wrong kind throws.
const Json* FindArray(const Json& object, std::string_view key);
const Json* FindObject(const Json& object, std::string_view key);
// A present array with at least one entry; null otherwise.
const Json* FindNonEmptyArray(const Json& object, std::string_view key);

// Value conversions with the same rules, for array elements.
std::string AsText(const Json& value, std::string_view what);
float AsFloat(const Json& value, std::string_view what);

// Throws unless `value` is an object.
void ExpectObject(const Json& value, std::string_view what);

}  // namespace servicejson
}  // namespace content
