/*
 * Reads the optional settings file into a flat map of strings and answers lookups from it, with
 * the environment as the second source. The file is read once, in Load, while the environment is
 * asked again at each lookup that misses the map.
 */
#include "app/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/AtomicFile.h"
#include "platform/JsonText.h"

namespace app {

std::optional<Settings> Settings::Load(const std::string& path, std::string& error) {
    Settings settings;
    if (path.empty()) return settings;
    auto read = platform::AtomicFile::Read(path);
    if (read.status != platform::FileRead::Status::Ok) {
        error = "cannot read the settings file " + path;
        return std::nullopt;
    }
        std::string parseError;
    auto json = platform::JsonText::Parse(read.bytes, platform::JsonDuplicateKeys::KeepFirst, &parseError);
    if (!json || !json->is_object()) {
        error = "the settings file " + path + " is not a JSON object";
        return std::nullopt;
    }
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (!it.value().is_string()) {
            error = "the settings file " + path + ": \"" + it.key() + "\" is not a text value";
            return std::nullopt;
        }
        settings.values_[it.key()] = it.value().get<std::string>();
    }
    return settings;
}

std::optional<std::string> Settings::Get(const std::string& key) const {
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    // "broker" is looked up as ZIRKO_BROKER. The cast to unsigned char below matters because
    // toupper is undefined for negative char values.
    std::string env = "ZIRKO_" + key;
    std::transform(env.begin(), env.end(), env.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A variable set to nothing counts as absent, so the fallback applies; an empty text in the
    // file is returned as it is.
    if (const char* v = std::getenv(env.c_str()); v && *v) return std::string(v);
    return std::nullopt;
}

std::string Settings::Resolve(const std::string& commandLine, const std::string& key,
                              const std::string& fallback) const {
    if (!commandLine.empty()) return commandLine;
    return Get(key).value_or(fallback);
}

}  // namespace app
