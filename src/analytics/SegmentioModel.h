#pragma once
// The records of usage-event messages: insertion-ordered maps from text keys
// to values, written as JSON objects with their members in map order.
// Put adds a member and refuses a key that is already there; the named
// setters of Context replace theirs.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/JsonText.h"

namespace analytics::Segmentio::Model {

class Props {
public:
    // Throws std::invalid_argument when the key is already present.
    template <class V>
    Props& Put(std::string_view key, V&& value) {
        Add(key, platform::OrderedJson(std::forward<V>(value)));
        return *this;
    }

    bool Contains(std::string_view key) const { return members_.contains(std::string(key)); }
    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    // The members as one JSON object (an empty object when there are none).
    const platform::OrderedJson& json() const { return members_; }

protected:
    void Add(std::string_view key, platform::OrderedJson value);
    void Set(std::string_view key, platform::OrderedJson value);

private:
    platform::OrderedJson members_ = platform::OrderedJson::object();
};

// A record whose Put chains as its own type.
template <class Self>
class ChainedProps : public Props {
public:
    template <class V>
    Self& Put(std::string_view key, V&& value) {
        Props::Put(key, std::forward<V>(value));
        return static_cast<Self&>(*this);
    }
};

// The properties of a track or screen message.
class Properties : public ChainedProps<Properties> {};

// The traits of an identify message.
class Traits : public ChainedProps<Traits> {};

// The device description a message carries when asked for.
class Context : public Props {
public:
    // Null until the tracker's start routine has set the address.
    Context& SetIp(const std::optional<std::string>& ip);
    Context& SetApp(const std::string& appVersion, const std::string& build);
    Context& SetDevice(const std::string& id, const std::string& manufacturer, const std::string& model);
    Context& SetOS(const std::string& release);
    Context& SetScreen(std::int32_t width, std::int32_t height, float density);
    Context& SetLocale(const std::string& locale);
    Context& SetUserAgent(const std::string& release, const std::string& locale, const std::string& model);

    static constexpr const char* kAppName = "Zirko Viewer";
};

// The messages and the batch envelope as JSON objects, members in sending order.
// No caller gives a time stamp, so messages carry none.
class Actions {
public:
    // "context" is null: an identify message never carries one.
    static platform::OrderedJson Identify(const std::string& userId, const Traits& traits);
    static platform::OrderedJson Track(const std::string& userId, const std::string& eventName,
                                       const Properties& properties, const std::optional<Context>& context);
    static platform::OrderedJson Screen(const std::string& userId, const std::string& name,
                                        const Properties& properties, const std::optional<Context>& context);
    static platform::OrderedJson Batch(const std::string& secret, platform::OrderedJson messages);
};

}  // namespace analytics::Segmentio::Model
