#pragma once
// The persistent key-value preferences: integer, float and text values by key,
// each Get answering its default when the key is missing or holds another
// kind. Writes go through at once, so Save has nothing left to do. Used from
// the main thread only.
#include <string>
#include <string_view>

namespace platform {

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;

    // False when the value could not be stored (logged).
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual bool SetFloat(std::string_view key, float value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;
    virtual void Save() = 0;
};

}  // namespace platform
