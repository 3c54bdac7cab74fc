#pragma once
// mosquitto on a free 127.0.0.1 port, with the room layer's ACL from tools/,
// started by the test and stopped (by its pid) when the fixture goes.
#include <string>
#include <sys/types.h>

#include "support/TempDir.h"

namespace testsupport {

class MosquittoBroker {
public:
    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    static bool Installed();
    bool started() const { return up_; }
    int port() const { return port_; }
    std::string log() const;
    void Stop();

private:
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

}  // namespace testsupport
