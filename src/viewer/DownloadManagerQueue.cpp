/*
 * Passes each call straight to the process-wide download manager, keeping no state of its own, so
 * separately created queue objects all share the same pending files and events.
 */
#include "viewer/DownloadManagerQueue.h"

#include "content/DownloadManager.h"

namespace viewer {

std::shared_ptr<DownloadQueue> DownloadManagerQueue::Process() { return std::make_shared<DownloadManagerQueue>(); }

void DownloadManagerQueue::Push(std::string url, std::string filename, Callback done) {
    // The manager's callback carries the request, which the catalogue's does not need; the wrapper
    // drops it and tolerates an empty done.
    content::DownloadManager::instance().Push(content::DownloadManager::Request(
        std::move(url), std::move(filename), [done = std::move(done)](platform::HttpRequest*) {
            if (done) done();
        }));
}

void DownloadManagerQueue::Excute() { content::DownloadManager::instance().Excute(); }
void DownloadManagerQueue::FlushRequests() { content::DownloadManager::instance().FlushRequests(); }
engine::Event<>& DownloadManagerQueue::OnFinish() { return content::DownloadManager::instance().OnFinish; }
engine::Event<std::string>& DownloadManagerQueue::OnError() { return content::DownloadManager::instance().OnError; }

}  // namespace viewer
