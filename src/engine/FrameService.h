#pragma once
// A service the main loop polls once at the start of every frame, before the
// fixed steps (the HTTP client's transfers, for one). Registered with the
// engine by reference; the owner unregisters it before it dies.
namespace engine {

class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void PollFrame() = 0;
};

}  // namespace engine
