#pragma once
// Floats in log lines: the shortest text that reads back as the same 32-bit
// value, in the "C" locale ("0.1016", "480", "1.5").
#include <string>

namespace device {

std::string FloatText(float value);

}  // namespace device
