#pragma once
// Saves and loads a whole record graph as one binary file: cereal's portable
// binary archive inside a checked envelope (BinaryRecordFrame).
//
// A record type T:
//   - names itself with `static constexpr std::string_view kRecordTypeTag`
//     (or a specialisation of RecordTypeTag<T>);
//   - has `template <class Archive> void serialize(Archive&)` (or load/save)
//     listing its persisted fields. std::optional keeps absent apart from
//     empty; std::shared_ptr members that point at one object come back as
//     one object; floats keep their bits.
//
// Serialize on the thread that owns the record; a save thread can then write
// the bytes with AtomicFile::Write while the owner goes on editing.
#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/chrono.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/BinaryRecordArchive.h"
#include "platform/BinaryRecordFrame.h"

namespace platform {

template <class T>
struct RecordTypeTag {
    static constexpr std::string_view value = T::kRecordTypeTag;
};

enum class RecordLoadStatus {
    Loaded,
    Missing,    // no such file
    OtherType,  // an intact file holding another record type
    Damaged,    // unreadable, truncated, corrupted or not a record file
};

template <class T>
struct RecordLoad {
    RecordLoadStatus status = RecordLoadStatus::Damaged;
    std::optional<T> record;
    std::string error;  // set when Damaged
};

class BinaryRecord {
public:
    // The file's bytes; empty with `error` set when the record's own
    // serialisation throws.
    template <class T>
    static std::optional<std::string> Serialize(const T& record, std::string* error = nullptr);

    template <class T>
    static RecordLoad<T> Deserialize(std::string_view bytes);

    // Atomic: a failed save leaves the earlier file intact.
    template <class T>
    static FileResult Save(const std::string& path, const T& record);

    // No logging; the caller decides.
    template <class T>
    static RecordLoad<T> TryLoad(const std::string& path);

    // Empty for a missing file or a file of another type, silently; for a
    // damaged one with the warning "Serializer:Load: " + what was wrong.
    template <class T>
    static std::optional<T> Load(const std::string& path);

    // A missing file is no failure.
    static FileResult Delete(const std::string& path) { return AtomicFile::Remove(path); }

private:
    static void WarnLoadFailure(const std::string& error);

    template <class T>
    static constexpr std::string_view TagOf() {
        constexpr std::string_view tag = RecordTypeTag<T>::value;
        static_assert(!tag.empty() && tag.size() <= BinaryRecordFrame::kMaxTagLength,
                      "a record type tag has 1 to 255 characters");
        return tag;
    }
};

template <class T>
std::optional<std::string> BinaryRecord::Serialize(const T& record, std::string* error) {
    std::ostringstream payload(std::ios::binary);
    try {
        cereal::PortableBinaryOutputArchive archive(payload, cereal::PortableBinaryOutputArchive::Options::LittleEndian());
        archive(record);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return BinaryRecordFrame::Wrap(TagOf<T>(), payload.view());
}

template <class T>
RecordLoad<T> BinaryRecord::Deserialize(std::string_view bytes) {
    RecordLoad<T> result;
    auto frame = BinaryRecordFrame::Unwrap(bytes, result.error);
    if (!frame) return result;
    if (frame->tag != TagOf<T>()) {
        result.status = RecordLoadStatus::OtherType;
        return result;
    }
    try {
        T record{};
        BoundedBinaryInputArchive archive(frame->payload.data(), frame->payload.size());
        archive(record);
        if (archive.BytesLeft() != 0) {
            result.error = std::to_string(archive.BytesLeft()) + " bytes left over after the record";
            return result;
        }
        result.record = std::move(record);
        result.status = RecordLoadStatus::Loaded;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

template <class T>
FileResult BinaryRecord::Save(const std::string& path, const T& record) {
    std::string error;
    auto bytes = Serialize(record, &error);
    if (!bytes) return FileResult::Fail("cannot serialize the record for " + path + ": " + error);
    return AtomicFile::Write(path, *bytes);
}

template <class T>
RecordLoad<T> BinaryRecord::TryLoad(const std::string& path) {
    FileRead file = AtomicFile::Read(path);
    if (file.status == FileRead::Status::Missing) {
        RecordLoad<T> result;
        result.status = RecordLoadStatus::Missing;
        return result;
    }
    if (!file) {
        RecordLoad<T> result;
        result.error = file.error;
        return result;
    }
    return Deserialize<T>(file.bytes);
}

template <class T>
std::optional<T> BinaryRecord::Load(const std::string& path) {
    RecordLoad<T> result = TryLoad<T>(path);
    if (result.status == RecordLoadStatus::Damaged) WarnLoadFailure(result.error);
    return std::move(result.record);
}

}  // namespace platform
