#pragma once
// What the catalogue needs of the download queue: push a file with its
// callback, start the run, drop the pending files, and the end and error
// events. The process-wide DownloadManager serves it (DownloadManagerQueue);
// tests use a recording queue.
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.h"

namespace viewer {

class DownloadQueue {
public:
    // Called once the file is in the cache.
    using Callback = std::function<void()>;

    virtual ~DownloadQueue() = default;
    virtual void Push(std::string url, std::string filename, Callback done) = 0;
    virtual void Excute() = 0;
    virtual void FlushRequests() = 0;
    virtual engine::Event<>& OnFinish() = 0;
    virtual engine::Event<std::string>& OnError() = 0;
};

}  // namespace viewer
