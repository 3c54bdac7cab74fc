#pragma once
// Saves a whole record graph to a binary file, loads it back and deletes it.
// The file is the platform's checked record file: a damaged or truncated file
// is refused without reading past its end, a file of another record type
// reads as empty, and a save goes through a temporary so a failed or
// interrupted write leaves the earlier file intact.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/BinaryRecord.h"

namespace content::Zirko {

class SerializerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Serializer {
public:
    // Throws SerializerError when the file cannot be written.
    template <class T>
    static void Save(const std::string& filename, const T& data) {
        SaveSerialized(filename, Serialize(data));
    }

    // For a save on another thread: take the bytes where the record is owned,
    // then write them there. Serialize throws SerializerError when a record
    // cannot be written.
    template <class T>
    static std::string Serialize(const T& data) {
        std::string error;
        auto bytes = platform::BinaryRecord::Serialize(data, &error);
        if (!bytes) throw SerializerError("Serializer:Save: " + error);
        return std::move(*bytes);
    }
    static void SaveSerialized(const std::string& filename, const std::string& bytes);

    // Empty for a missing file or one of another record type (silently), and
    // for a damaged one with the warning "Serializer:Load: " + what was wrong.
    template <class T>
    static std::optional<T> Load(const std::string& filename) {
        return platform::BinaryRecord::Load<T>(filename);
    }

    // A missing file is no failure; throws SerializerError when it cannot go.
    static void Delete(const std::string& filename);
};

}  // namespace content::Zirko
