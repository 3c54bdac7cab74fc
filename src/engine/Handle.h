#pragma once
// A weak reference to a scene object or component. It reads as empty once
// its target has been destroyed, and can never point at a later object: the
// target's lifetime token plays the part of a generation count. Store
// handles, not raw pointers, for anything that may be destroyed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace engine {

// Reaching through an empty or expired handle is a bug in the caller; it stops
// here, loudly, instead of reading through a null pointer.
[[noreturn, gnu::cold]] inline void DereferencedEmptyHandle() {
    std::fputs("engine::Handle: dereferenced an empty or expired handle\n", stderr);
    std::abort();
}

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(T* target) : ptr_(target) {  // NOLINT: implicit on purpose, like a pointer
        if (target) life_ = target->lifetime();
    }
    Handle(T& target) : Handle(&target) {}  // NOLINT
    template <typename U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) : ptr_(other.ptr_), life_(other.life_) {}  // NOLINT

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    // Only for a handle known to be live; test it (or use get()) otherwise.
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* target = get();
        if (!target) DereferencedEmptyHandle();
        return *target;
    }
    explicit operator bool() const { return !life_.expired(); }
    bool expired() const { return life_.expired(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    template <typename>
    friend class Handle;
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace engine
