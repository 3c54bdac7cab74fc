/*
 * Writes already serialized bytes to a file and deletes such files, turning a failed platform
 * result into a SerializerError whose text names the step that failed.
 */
#include "content/Serializer.h"

#include "platform/AtomicFile.h"

namespace content::Zirko {

void Serializer::SaveSerialized(const std::string& filename, const std::string& bytes) {
    platform::FileResult result = platform::AtomicFile::Write(filename, bytes);
    if (!result) throw SerializerError("Serializer:Save: " + result.error);
}

void Serializer::Delete(const std::string& filename) {
    platform::FileResult result = platform::BinaryRecord::Delete(filename);
    if (!result) throw SerializerError("Serializer:Delete: " + result.error);
}

}  // namespace content::Zirko
