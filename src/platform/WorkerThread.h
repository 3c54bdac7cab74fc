#pragma once
// A std::jthread that carries a name (shown by ps, top and debuggers). The
// name is set inside the new thread before the body runs; the kernel keeps at
// most 15 bytes, so longer names are cut. Destroying the thread asks it to
// stop and joins it.
#include <concepts>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

class WorkerThread {
public:
    static constexpr std::size_t kMaxNameLength = 15;

    WorkerThread() = default;

    // `body` may take a std::stop_token, which is signalled by RequestStop and on destruction.
    template <class F>
        requires std::invocable<std::decay_t<F>&, std::stop_token> || std::invocable<std::decay_t<F>&>
    WorkerThread(std::string name, F&& body)
        : thread_([name = FitName(std::move(name)), body = std::forward<F>(body)](std::stop_token token) mutable {
              SetCurrentName(name);
              if constexpr (std::invocable<std::decay_t<F>&, std::stop_token>) {
                  body(std::move(token));
              } else {
                  body();
              }
          }) {}

    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&&) noexcept = default;

    bool Joinable() const { return thread_.joinable(); }
    void RequestStop() { thread_.request_stop(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    std::thread::id Id() const { return thread_.get_id(); }

    // The name as the kernel will keep it: at most 15 bytes, never cutting a UTF-8 sequence.
    static std::string FitName(std::string name);
    // The calling thread's name as the system reports it.
    static std::string CurrentName();

private:
    static void SetCurrentName(const std::string& name);

    std::jthread thread_;
};

}  // namespace platform
