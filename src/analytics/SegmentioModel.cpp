/*
 * Builds the JSON of the usage messages: the context setters each replace one member and return
 * the context for chaining, Actions wraps user id, context and properties into one message, and
 * Batch wraps messages for a request. Message objects are ordered JSON, so the order of the
 * assignments is the order of the keys in the sent text. Moving a line therefore changes the
 * output.
 */
#include "analytics/SegmentioModel.h"

#include "analytics/TextFormat.h"

namespace analytics::Segmentio::Model {

// Throws on a repeated key and leaves the first value in place, whereas Set overwrites it. Code
// that may write a key twice has to use Set, as the context setters do.
void Props::Add(std::string_view key, platform::OrderedJson value) {
    if (members_.contains(std::string(key))) {
        throw std::invalid_argument("Props:Put: the key \"" + std::string(key) + "\" is already present");
    }
    members_[std::string(key)] = std::move(value);
}

void Props::Set(std::string_view key, platform::OrderedJson value) { members_[std::string(key)] = std::move(value); }

Context& Context::SetIp(const std::optional<std::string>& ip) {
    // Without an address the key is still written, with null. The flush handler strips "ip" from
    // the context before sending either way.
    Set("ip", ip ? platform::OrderedJson(*ip) : platform::OrderedJson(nullptr));
    return *this;
}

Context& Context::SetApp(const std::string& appVersion, const std::string& build) {
    platform::OrderedJson app = platform::OrderedJson::object();
    // Version "2.1" with build "345" gives "2.1 (345)"; the build also goes out alone under
    // "build".
    app["version"] = appVersion + " (" + build + ")";
    app["name"] = kAppName;
    app["build"] = build;
    Set("app", std::move(app));
    return *this;
}

Context& Context::SetDevice(const std::string& id, const std::string& manufacturer, const std::string& model) {
    platform::OrderedJson device = platform::OrderedJson::object();
    device["id"] = id;
    device["manufacturer"] = manufacturer;
    device["model"] = model;
    device["type"] = "android";
    Set("device", std::move(device));
    return *this;
}

Context& Context::SetOS(const std::string& release) {
    platform::OrderedJson os = platform::OrderedJson::object();
    os["version"] = release;
    os["name"] = "Android";
    Set("os", std::move(os));
    return *this;
}

Context& Context::SetScreen(std::int32_t width, std::int32_t height, float density) {
    platform::OrderedJson screen = platform::OrderedJson::object();
    screen["width"] = width;
    screen["height"] = height;
    // Assigned directly, the float would be widened to double, and 2.1f would become about
    // 2.0999999.
    screen["density"] = TextFormat::FloatForJson(density);
    Set("screen", std::move(screen));
    return *this;
}

Context& Context::SetLocale(const std::string& locale) {
    Set("locale", locale);
    return *this;
}

Context& Context::SetUserAgent(const std::string& release, const std::string& locale, const std::string& model) {
    // Release "13", locale "en-US" and model "X1" end the text with "Android 13;en-US; X1)"; there
    // is no space before the locale.
    Set("userAgent", "GoogleAnalytics/10.2.98 (Linux; U; Android " + release + ";" + locale + "; " + model + ")");
    return *this;
}

namespace {

platform::OrderedJson ContextOrNull(const std::optional<Context>& context) {
    // A missing context becomes an explicit null, so the key keeps its place in the message. The
    // flush handler changes only object contexts and passes null through.
    return context ? context->json() : platform::OrderedJson(nullptr);
}

}  // namespace

platform::OrderedJson Actions::Identify(const std::string& userId, const Traits& traits) {
    platform::OrderedJson m = platform::OrderedJson::object();
    m["action"] = "identify";
    // Identify takes no context, so this is null in every identify message and the flush handler
    // adds no "direct" to it.
    m["context"] = nullptr;
    m["userId"] = userId;
    m["traits"] = traits.json();
    return m;
}

platform::OrderedJson Actions::Track(const std::string& userId, const std::string& eventName,
                                     const Properties& properties, const std::optional<Context>& context) {
    platform::OrderedJson m = platform::OrderedJson::object();
    m["action"] = "track";
    m["context"] = ContextOrNull(context);
    m["userId"] = userId;
    m["event"] = eventName;
    m["properties"] = properties.json();
    return m;
}

platform::OrderedJson Actions::Screen(const std::string& userId, const std::string& name,
                                      const Properties& properties, const std::optional<Context>& context) {
    platform::OrderedJson m = platform::OrderedJson::object();
    m["action"] = "screen";
    m["context"] = ContextOrNull(context);
    m["userId"] = userId;
    m["name"] = name;
    m["properties"] = properties.json();
    return m;
}

platform::OrderedJson Actions::Batch(const std::string& secret, platform::OrderedJson messages) {
    platform::OrderedJson b = platform::OrderedJson::object();
    b["context"] = platform::OrderedJson::object();
    b["context"]["library"] = "analytics-android";
    b["secret"] = secret;
    // Anything but an array is replaced by an empty one, so "batch" is an array whatever the
    // caller passes.
    b["batch"] = messages.is_array() ? std::move(messages) : platform::OrderedJson::array();
    return b;
}

}  // namespace analytics::Segmentio::Model
