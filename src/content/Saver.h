#pragma once
// Writes bytes to a file on a thread of its own. hasSaved is false while a
// write started by Save runs and true once it finished; a failed write leaves
// it false.
#include <atomic>
#include <string>

namespace content {

class Saver {
public:
    static std::atomic<bool> hasSaved;

    // Starts the write and returns at once.
    static void Save(const std::string& filePath, std::string dataToSave);
    // The write itself (replacing any earlier content through a temporary).
    static void SaveData(const std::string& path, const std::string& data);
    // Waits until every write started so far has ended (at exit and in tests).
    static void WaitForWrites();
};

}  // namespace content
