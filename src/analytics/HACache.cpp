/*
 * Keeps the heatmap samples in a locked deque and converts samples to and from the cache file's
 * JSON. Samples are added at the back and taken or trimmed from the front. ToJson and FromJson
 * work on their arguments alone and need no lock. FromJson passes the parser's events to
 * CacheReader, which fills one sample at a time and stops at the first thing that does not fit, so
 * the caller gets the whole list or none.
 */
#include "analytics/HACache.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analytics/TextFormat.h"
#include "platform/JsonText.h"

namespace analytics {

void HACache::Append(HAFact fact) {
    std::lock_guard lock(lock_);
    cacheList_.push_back(std::move(fact));
}

void HACache::AppendAll(std::vector<HAFact> facts) {
    std::lock_guard lock(lock_);
    for (HAFact& f : facts) cacheList_.push_back(std::move(f));
}

std::vector<HAFact> HACache::TakeOldest(std::size_t count) {
    std::lock_guard lock(lock_);
    // Asking for more than there is takes everything; an empty list gives an empty vector.
    const std::size_t n = std::min(count, cacheList_.size());
    std::vector<HAFact> taken(std::make_move_iterator(cacheList_.begin()),
                              std::make_move_iterator(cacheList_.begin() + static_cast<std::ptrdiff_t>(n)));
    // The moved-from samples must go under the same lock, or another thread could read them with
    // their strings gone.
    cacheList_.erase(cacheList_.begin(), cacheList_.begin() + static_cast<std::ptrdiff_t>(n));
    return taken;
}

std::vector<HAFact> HACache::TrimAndCopy(std::size_t limit) {
    std::lock_guard lock(lock_);
    // With 10 samples and a limit of 8, the first 2 are erased. The caller gets a copy, so it can
    // write the samples out without holding up the threads that add more.
    if (cacheList_.size() > limit) {
        cacheList_.erase(cacheList_.begin(),
                         cacheList_.begin() + static_cast<std::ptrdiff_t>(cacheList_.size() - limit));
    }
    return std::vector<HAFact>(cacheList_.begin(), cacheList_.end());
}

void HACache::Replace(std::vector<HAFact> facts) {
    std::lock_guard lock(lock_);
    cacheList_.assign(std::make_move_iterator(facts.begin()), std::make_move_iterator(facts.end()));
}

std::size_t HACache::Count() const {
    std::lock_guard lock(lock_);
    return cacheList_.size();
}

namespace {

template <class Int>
void AppendInt(std::string& out, Int value) {
    // The longest 64-bit value, sign included, has 20 characters, so to_chars cannot run out of
    // room and its error code needs no check.
    std::array<char, 24> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), r.ptr);
}

void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) value = 0.0f;  // JSON has no NaN or infinity
    out += TextFormat::ShortestFloat(value);
}

// Reads {"cacheArray":[{…}, …]} event by event.
class CacheReader final : public platform::Json::json_sax_t {
public:
    std::vector<HAFact> facts;
    bool ok = true;

    bool null() override { return Value(Kind::Null, 0, 0.0, nullptr); }
    bool boolean(bool) override { return Value(Kind::Other, 0, 0.0, nullptr); }
    bool number_integer(number_integer_t v) override { return Value(Kind::Int, v, static_cast<double>(v), nullptr); }
    bool number_unsigned(number_unsigned_t v) override {
        // The parser reports non-negative integers here, ordinary timestamps included. One too
        // large for int64 is passed on as a float, which timestamp and pixel_idx refuse but pitch
        // and yaw accept.
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return Value(Kind::Float, 0, static_cast<double>(v), nullptr);
        }
        return Value(Kind::Int, static_cast<std::int64_t>(v), static_cast<double>(v), nullptr);
    }
    bool number_float(number_float_t v, const string_t&) override { return Value(Kind::Float, 0, v, nullptr); }
    bool string(string_t& v) override { return Value(Kind::String, 0, 0.0, &v); }
    bool binary(binary_t&) override { return Fail(); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            ++depth_;
            return true;
        }
        if (depth_ == 2 && inArray_) {
            // Starting afresh means a key absent from this object keeps its default, such as -1
            // for pixel_idx, rather than the previous sample's value.
            current_ = HAFact{};
            ++depth_;
            return true;
        }
        return Skip(true);
    }
    bool end_object() override {
        if (skipping_ > 0) return Skip(false);
        --depth_;
        // Back at depth 2, a sample has just closed; the root object's end gives 0 and adds
        // nothing.
        if (depth_ == 2) facts.push_back(std::move(current_));
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1 && arrayKey_) {
            inArray_ = true;
            arrayKey_ = false;
            ++depth_;
            return true;
        }
        if (depth_ == 0) return Fail();
        return Skip(true);
    }
    bool end_array() override {
        if (skipping_ > 0) return Skip(false);
        --depth_;
        inArray_ = false;
        return true;
    }
    bool key(string_t& k) override {
        if (skipping_ > 0) return true;
        if (depth_ == 1) {
            // Any other root key clears the flag, so its value is passed over instead of being
            // taken for the samples.
            arrayKey_ = k == "cacheArray";
        } else if (depth_ == 3) {
            field_ = k;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return Fail(); }

private:
    enum class Kind { Null, Int, Float, String, Other };

    bool Fail() {
        ok = false;
        return false;
    }
    // Counts the nesting of a container being ignored: for an unknown root key holding [[1],2]
    // skipping_ goes 1, 2, 1, 0. While it is above zero, keys and values pass unread and depth_
    // stands still. The two refusals apply only where a skip would begin.
    bool Skip(bool open) {
        if (depth_ == 2 && inArray_ && skipping_ == 0) return Fail();  // an element that is not an object
        if (depth_ == 1 && arrayKey_ && skipping_ == 0) return Fail();  // "cacheArray" that is not an array
        skipping_ += open ? 1 : -1;
        return true;
    }
    // Handles a scalar by where it stands: refused as the root or as an array element, ignored
    // beside "cacheArray", and inside a sample stored by field name. Unknown fields are ignored,
    // so files with extra keys still load.
    bool Value(Kind kind, std::int64_t i, double d, string_t* s) {
        if (skipping_ > 0) return true;
        if (depth_ == 0) return Fail();
        if (depth_ == 1) {
            if (arrayKey_) {
                arrayKey_ = false;
                // A null "cacheArray" counts as an empty list; any other scalar there refuses the
                // file.
                return kind == Kind::Null ? true : Fail();
            }
            return true;
        }
        if (depth_ == 2) return Fail();  // an element that is not an object
        if (field_ == "fpr_slug" || field_ == "session_id") {
            // A null string leaves the field empty, while a number or boolean refuses the whole
            // file.
            if (kind != Kind::String) return kind == Kind::Null ? true : Fail();
            (field_ == "fpr_slug" ? current_.fpr_slug : current_.session_id) = std::move(*s);
        } else if (field_ == "timestamp") {
            if (kind != Kind::Int) return Fail();
            current_.timestamp = i;
        } else if (field_ == "pixel_idx") {
            // The range is checked before the cast, which would otherwise turn a too large index
            // into a different pixel.
            if (kind != Kind::Int || i < std::numeric_limits<std::int32_t>::min() ||
                i > std::numeric_limits<std::int32_t>::max()) {
                return Fail();
            }
            current_.pixel_idx = static_cast<std::int32_t>(i);
        } else if (field_ == "pitch" || field_ == "yaw") {
            // The parser reports 90 as an integer and 90.5 as a float; both are valid angles.
            if (kind != Kind::Int && kind != Kind::Float) return Fail();
            (field_ == "pitch" ? current_.pitch : current_.yaw) = static_cast<float>(d);
        }
        return true;
    }

    // 0 is outside the root, 1 in the root object, 2 in the "cacheArray" array and 3 in a sample.
    int depth_ = 0;
    int skipping_ = 0;
    bool arrayKey_ = false;
    bool inArray_ = false;
    std::string field_;
    HAFact current_;
};

}  // namespace

std::string HACache::ToJson(std::span<const HAFact> facts) {
    std::string out;
    // An estimate to avoid repeated growth, about 150 bytes a sample; longer strings simply make
    // the buffer grow.
    out.reserve(32 + facts.size() * 150);
    out += "{\"cacheArray\":[";
    bool first = true;
    for (const HAFact& f : facts) {
        if (!first) out.push_back(',');
        first = false;
        out += "{\"fpr_slug\":";
        TextFormat::AppendJsonString(out, f.fpr_slug);
        out += ",\"session_id\":";
        TextFormat::AppendJsonString(out, f.session_id);
        out += ",\"timestamp\":";
        AppendInt(out, f.timestamp);
        out += ",\"pixel_idx\":";
        AppendInt(out, f.pixel_idx);
        out += ",\"pitch\":";
        AppendFloat(out, f.pitch);
        out += ",\"yaw\":";
        AppendFloat(out, f.yaw);
        out.push_back('}');
    }
    out += "]}";
    return out;
}

std::optional<std::vector<HAFact>> HACache::FromJson(std::string_view text) {
    CacheReader reader;
    // The last argument makes the parse strict: text after the closing brace is an error. An
    // object without "cacheArray" still reads as an empty list, not as none.
    const bool parsed = platform::Json::sax_parse(text.begin(), text.end(), &reader,
                                                  platform::Json::input_format_t::json, true);
    if (!parsed || !reader.ok) return std::nullopt;
    return std::move(reader.facts);
}

}  // namespace analytics
