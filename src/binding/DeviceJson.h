#pragma once
// How the device record reads the service's device document. A key is present
// whenever the object holds it, a null value included. Text fields take the
// value's text and number fields its number, with one conversion each, so a
// null or a number in a text field can never throw half-way through an apply.
#include <string>
#include <string_view>

#include "platform/JsonText.h"

namespace binding::devicejson {

using Json = platform::Json;

// The value of `key`, null when `object` lacks it or is no object.
const Json* Find(const Json& object, std::string_view key);
bool Has(const Json& object, std::string_view key);

// Null gives empty; a number its shortest C-locale text; a bool "true" or
// "false". An array or object holds no text and gives empty too: it is never
// turned back into JSON, whose size and depth the service would choose.
std::string Text(const Json& value);
// A number as a 32-bit float (clamped to its range); anything else gives 0.
float Number(const Json& value);

// Reads `key` into `field` when present; true when it was.
bool ReadText(const Json& object, std::string_view key, std::string& field);

}  // namespace binding::devicejson
