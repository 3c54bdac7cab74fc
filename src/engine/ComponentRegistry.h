#pragma once
// The live components of one kind in an engine (cameras, renderers, ray
// casters, colliders), kept as an Engine facility so the per-frame queries
// need no scene walk and no allocation. Components add themselves when they
// are switched on and leave when switched off; the list stays in the order
// the components first registered (creation order, normally), whatever
// their later on/off history. A destroyed component reads as gone at once.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Handle.h"

namespace engine {

template <typename T>
class ComponentRegistry {
public:
    // `order` belongs to the component: 0 until its first registration,
    // which gives it the next number.
    void Add(T& component, std::uint64_t& order) {
        if (order == 0) order = ++counter_;
        for (const Entry& e : entries_) {
            if (e.target == &component && e.handle) return;
        }
        for (const Entry& e : pending_) {
            if (e.target == &component && e.handle) return;
        }
        Entry entry{Handle<T>(component), &component, order};
        if (iterating_ > 0) {
            // Inserted after the walk, so it can neither shift nor repeat entries.
            pending_.push_back(std::move(entry));
        } else {
            Insert(std::move(entry));
        }
    }

    void Remove(T& component) {
        for (Entry& e : entries_) {
            if (e.target == &component) e.target = nullptr;
        }
        std::erase_if(pending_, [&](const Entry& e) { return e.target == &component; });
        if (iterating_ == 0) Compact();
    }

    // Live entries in order. Entries added meanwhile join after the walk;
    // removed ones are skipped.
    template <typename F>
    void ForEach(F&& f) {
        ++iterating_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            T* t = entries_[i].target ? entries_[i].handle.get() : nullptr;
            if (t) f(*t);
        }
        if (--iterating_ == 0) Compact();
    }

    // The first live entry that satisfies the predicate, or nullptr.
    template <typename P>
    T* First(P&& predicate) {
        for (Entry& e : entries_) {
            T* t = e.target ? e.handle.get() : nullptr;
            if (t && predicate(*t)) return t;
        }
        return nullptr;
    }

private:
    struct Entry {
        Handle<T> handle;
        T* target;
        std::uint64_t order;
    };

    void Insert(Entry entry) {
        auto at = entries_.end();
        while (at != entries_.begin() && (at - 1)->order > entry.order) --at;
        entries_.insert(at, std::move(entry));
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.target || e.handle.expired(); });
        for (Entry& e : pending_) Insert(std::move(e));
        pending_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    std::uint64_t counter_ = 0;
    int iterating_ = 0;
};

}  // namespace engine
