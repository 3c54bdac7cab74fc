#pragma once
// Arrays of the content records. A null pointer is an absent array, which the
// service and the stored forms tell apart from an empty one; two records may
// hold the very same array (a scene group and its renders share one).
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace content {

template <class T>
using RecordArray = std::shared_ptr<std::vector<T>>;

template <class T>
RecordArray<T> MakeArray(std::size_t count = 0) {
    return std::make_shared<std::vector<T>>(count);
}

// Element count; an absent array counts as empty.
template <class T>
std::size_t CountOf(const RecordArray<T>& array) {
    return array ? array->size() : 0;
}

// A text that can be absent, as the value records' texts start out.
using OptText = std::optional<std::string>;

}  // namespace content
