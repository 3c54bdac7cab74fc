/*
 * Loads a named file from the ZIRKO_CONTENT_FIXTURES directory, as text or as parsed JSON, and
 * throws if it can't be opened.
 */
#pragma once
// Reads the JSON fixtures of the content tests.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "content/ServiceJson.h"

namespace contenttest {

inline std::string FixtureText(const std::string& name) {
    // Binary mode keeps line endings as they are stored.
    std::ifstream in(std::string(ZIRKO_CONTENT_FIXTURES) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline content::Json Fixture(const std::string& name) {
    return content::Json::parse(FixtureText(name));
}

}  // namespace contenttest
