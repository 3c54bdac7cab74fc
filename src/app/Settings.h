#pragma once
// The settings file (--settings): a JSON object of text values such as
// "content_host", "time_host", "ntp_host", "broker" and the analytics write
// key. It may hold credentials, so it is never committed with secrets and
// its values are never logged. A value is looked up on the command line first,
// then here, then in the environment (ZIRKO_ + the key in capitals).
#include <map>
#include <optional>
#include <string>

namespace app {

class Settings {
public:
    // Empty path: no file. A file that cannot be read or is not a JSON object
    // of text values is an error.
    static std::optional<Settings> Load(const std::string& path, std::string& error);

    std::optional<std::string> Get(const std::string& key) const;
    // The command-line value when given, else the file's, else the environment's, else the fallback.
    std::string Resolve(const std::string& commandLine, const std::string& key, const std::string& fallback) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace app
