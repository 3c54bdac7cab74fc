#pragma once
// Multicast event. Handlers may subscribe or unsubscribe (themselves or others)
// while the event is raised: an unsubscribed handler is not called afterwards,
// a handler added during a raise waits for the next raise. A handler bound to
// an owner's lifetime token is skipped once that owner is gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Subscribe(Handler handler) { return Add(std::move(handler), {}, false); }

    // The handler is never called once `owner` has expired (a destroyed component).
    EventToken Subscribe(std::weak_ptr<const void> owner, Handler handler) {
        return Add(std::move(handler), std::move(owner), true);
    }

    void Unsubscribe(EventToken token) {
        for (auto& e : entries_) {
            if (e.token == token) e.removed = true;
        }
        if (raising_ == 0) Compact();
    }

    void Clear() {
        for (auto& e : entries_) e.removed = true;
        if (raising_ == 0) Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : entries_) n += (!e.removed && !(e.owned && e.owner.expired())) ? 1 : 0;
        return n;
    }

    // A handler that throws ends this raise; the exception goes to the caller
    // and the event stays usable.
    void Raise(Args... args) {
        RaiseScope scope(*this);
        // Entries added during the raise sit past `end` and wait for the next one.
        const std::size_t end = entries_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (entries_[i].removed) continue;
            if (entries_[i].owned && entries_[i].owner.expired()) {
                entries_[i].removed = true;
                continue;
            }
            // Hold the handler itself, not the entry: the vector may grow
            // during the call. Sharing it keeps a raise free of allocations.
            std::shared_ptr<const Handler> h = entries_[i].handler;
            (*h)(args...);
        }
    }

private:
    struct RaiseScope {
        explicit RaiseScope(Event& e) : event(e) { ++event.raising_; }
        ~RaiseScope() {
            if (--event.raising_ == 0) event.Compact();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        Event& event;
    };

    struct Entry {
        EventToken token;
        std::shared_ptr<const Handler> handler;
        std::weak_ptr<const void> owner;
        bool owned;
        bool removed = false;
    };

    EventToken Add(Handler handler, std::weak_ptr<const void> owner, bool owned) {
        EventToken token = ++nextToken_;
        entries_.push_back(
            Entry{token, std::make_shared<const Handler>(std::move(handler)), std::move(owner), owned});
        return token;
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> entries_;
    EventToken nextToken_ = 0;
    int raising_ = 0;
};

}  // namespace engine
