#pragma once
// The one float-to-text conversion for cache names and version texts: the
// shortest text that reads back as the same float ("2", "2.5"), never a
// locale's decimal comma and never "2.000000".
#include <string>

namespace content {

std::string FloatToText(float value);

}  // namespace content
