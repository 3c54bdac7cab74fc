#pragma once
// Reader for cereal's portable binary format that trusts no length prefix.
//
// cereal reads a container's size and resizes before it reads the elements, so
// a damaged size of 2^31 would allocate gigabytes. This archive reads from a
// memory buffer and refuses any size larger than the bytes left; every element
// takes at least one byte, so memory stays bounded by the buffer's size.
// Anything out of place throws cereal::Exception, which the loader catches.
//
// Shared pointers are read here too: cereal would hand a back-reference to
// whatever object bears that id, of any type, even one still being read, so
// a crafted file could alias a record as another type or tie a cycle that is
// never freed. Here a back-reference must name a finished object of its own type.
#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace platform {

class BoundedBinaryInputArchive
    : public cereal::InputArchive<BoundedBinaryInputArchive, cereal::AllowEmptyClassElision> {
public:
    BoundedBinaryInputArchive(const char* data, std::size_t size)
        : cereal::InputArchive<BoundedBinaryInputArchive, cereal::AllowEmptyClassElision>(this),
          data_(data),
          left_(size) {
        std::uint8_t streamLittleEndian = 0;
        loadBinary<1>(&streamLittleEndian, 1);
        if (streamLittleEndian > 1) throw cereal::Exception("bad byte-order mark");
        swap_ = streamLittleEndian != (std::endian::native == std::endian::little ? 1 : 0);
    }

    std::size_t BytesLeft() const noexcept { return left_; }

    template <std::streamsize DataSize>
    void loadBinary(void* const out, std::streamsize size) {
        auto n = static_cast<std::size_t>(size);
        if (size < 0 || n > left_) Short(n);
        if (n == 0) return;  // an empty container's data() may be null
        std::memcpy(out, data_, n);
        data_ += n;
        left_ -= n;
        if constexpr (DataSize > 1) {
            if (swap_) {
                auto* p = static_cast<std::uint8_t*>(out);
                for (std::size_t i = 0; i + DataSize <= n; i += DataSize)
                    for (std::size_t j = 0; j < DataSize / 2; ++j) std::swap(p[i + j], p[i + DataSize - 1 - j]);
            }
        }
    }

    // A container of `count` elements needs at least `count` bytes.
    void CheckCount(std::uint64_t count) const {
        if (count > left_)
            throw cereal::Exception("a length of " + std::to_string(count) + " exceeds the " + std::to_string(left_) +
                                    " bytes left");
    }

    // A shared object read for the first time: known by `id` from here on,
    // but only back-referenced once it is finished.
    void BeginShared(std::uint32_t id, std::type_index type, std::shared_ptr<void> object) {
        auto [entry, added] = shared_.try_emplace(id & ~cereal::detail::msb_32bit, Shared{type, std::move(object), false});
        if (!added) throw cereal::Exception("a shared object id repeats");
    }
    void EndShared(std::uint32_t id) { shared_.at(id & ~cereal::detail::msb_32bit).finished = true; }
    // The object a back-reference names; null for id 0.
    std::shared_ptr<void> SharedById(std::uint32_t id, std::type_index type) const {
        if (id == 0) return nullptr;
        auto found = shared_.find(id);
        if (found == shared_.end()) throw cereal::Exception("Could not find id " + std::to_string(id));
        if (found->second.type != type) throw cereal::Exception("a shared object id names an object of another type");
        if (!found->second.finished) throw cereal::Exception("a shared object refers to itself");
        return found->second.object;
    }

private:
    struct Shared {
        std::type_index type;
        std::shared_ptr<void> object;
        bool finished;
    };

    [[noreturn]] void Short(std::size_t wanted) const {
        throw cereal::Exception("the data ends early: " + std::to_string(wanted) + " bytes wanted, " +
                                std::to_string(left_) + " left");
    }

    const char* data_;
    std::size_t left_;
    bool swap_ = false;
    std::unordered_map<std::uint32_t, Shared> shared_;
};

template <class T>
std::enable_if_t<std::is_arithmetic_v<T>> CEREAL_LOAD_FUNCTION_NAME(BoundedBinaryInputArchive& ar, T& t) {
    if constexpr (std::is_same_v<T, bool>) {
        // A byte other than 0 or 1 is no bool; reading it as one is undefined.
        std::uint8_t byte = 0;
        ar.loadBinary<1>(&byte, 1);
        if (byte > 1) throw cereal::Exception("bad bool byte " + std::to_string(byte));
        t = byte == 1;
    } else {
        ar.template loadBinary<sizeof(T)>(std::addressof(t), sizeof(t));
    }
}

template <class T>
void CEREAL_LOAD_FUNCTION_NAME(BoundedBinaryInputArchive& ar, cereal::NameValuePair<T>& t) {
    ar(t.value);
}

template <class T>
void CEREAL_LOAD_FUNCTION_NAME(BoundedBinaryInputArchive& ar, cereal::SizeTag<T>& t) {
    ar(t.size);
    ar.CheckCount(static_cast<std::uint64_t>(t.size));
}

template <class T>
void CEREAL_LOAD_FUNCTION_NAME(BoundedBinaryInputArchive& ar, cereal::BinaryData<T>& bd) {
    using Element = std::remove_pointer_t<T>;
    ar.template loadBinary<sizeof(Element)>(bd.data, static_cast<std::streamsize>(bd.size));
}

// Chosen over cereal's own reader of shared pointers (this one names the archive).
template <class T>
void CEREAL_LOAD_FUNCTION_NAME(BoundedBinaryInputArchive& ar,
                               cereal::memory_detail::PtrWrapper<std::shared_ptr<T>&>& wrapper) {
    static_assert(!cereal::traits::has_load_and_construct<T, BoundedBinaryInputArchive>::value,
                  "records are default-constructed, then read");
    std::uint32_t id = 0;
    ar(id);
    if (id & cereal::detail::msb_32bit) {
        auto object = std::make_shared<T>();
        ar.BeginShared(id, typeid(T), object);
        ar(*object);
        ar.EndShared(id);
        wrapper.ptr = std::move(object);
    } else {
        wrapper.ptr = std::static_pointer_cast<T>(ar.SharedById(id, typeid(T)));
    }
}

}  // namespace platform

CEREAL_REGISTER_ARCHIVE(platform::BoundedBinaryInputArchive)

// Enumerations are saved through save_minimal; cereal finds the matching
// output archive through this trait to load them.
namespace cereal::traits::detail {
template <>
struct get_output_from_input<platform::BoundedBinaryInputArchive> {
    using type = cereal::PortableBinaryOutputArchive;
};
}  // namespace cereal::traits::detail
