#pragma once
// The catalogue's download queue over the process-wide DownloadManager. Each
// call goes to the manager of the moment, made again after it was destroyed.
#include <memory>

#include "viewer/DownloadQueue.h"

namespace viewer {

class DownloadManagerQueue final : public DownloadQueue {
public:
    static std::shared_ptr<DownloadQueue> Process();

    void Push(std::string url, std::string filename, Callback done) override;
    void Excute() override;
    void FlushRequests() override;
    engine::Event<>& OnFinish() override;
    engine::Event<std::string>& OnError() override;
};

}  // namespace viewer
