#pragma once
// Response header table. Names match case-insensitively ("etag" finds "ETag");
// a header sent more than once keeps one entry whose values are joined with
// ", " in arrival order, as HTTP allows for list-valued fields.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class HttpHeaders {
public:
    using Entry = std::pair<std::string, std::string>;

    // Appends to an existing value (", " between) or adds a new entry.
    void Add(std::string_view name, std::string_view value);
    // Replaces any value under the name.
    void Set(std::string_view name, std::string_view value);
    std::optional<std::string> Get(std::string_view name) const;
    bool Contains(std::string_view name) const;
    void Clear() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Entries in the order their names first arrived, names as first sent.
    const std::vector<Entry>& entries() const { return entries_; }

    static bool NamesEqual(std::string_view a, std::string_view b);

private:
    Entry* Find(std::string_view name);
    const Entry* Find(std::string_view name) const;
    std::vector<Entry> entries_;
};

}  // namespace platform
