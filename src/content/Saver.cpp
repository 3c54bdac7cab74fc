#include "content/Saver.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "platform/AtomicFile.h"

namespace content {

std::atomic<bool> Saver::hasSaved{false};

namespace {

// The writers still to be joined; joined at exit at the latest.
struct Writers {
    std::mutex mutex;
    std::vector<std::jthread> threads;
};

Writers& TheWriters() {
    static Writers writers;
    return writers;
}

}  // namespace

void Saver::SaveData(const std::string& path, const std::string& data) {
    platform::FileResult result = platform::AtomicFile::Write(path, data);
    if (!result) {
        engine::Debug::LogWarning("Saver:SaveData: " + result.error);
        return;
    }
    hasSaved = true;
}

void Saver::Save(const std::string& filePath, std::string dataToSave) {
    hasSaved = false;
    Writers& writers = TheWriters();
    std::lock_guard lock(writers.mutex);
    writers.threads.emplace_back([path = filePath, data = std::move(dataToSave)] { SaveData(path, data); });
}

void Saver::WaitForWrites() {
    std::vector<std::jthread> threads;
    {
        Writers& writers = TheWriters();
        std::lock_guard lock(writers.mutex);
        threads.swap(writers.threads);
    }
    // jthread joins as it goes out of scope.
}

}  // namespace content
