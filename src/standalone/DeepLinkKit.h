#pragma once
// The deep-link attribution kit as the wrapper uses it: one session start per
// run, whose callback receives the link that installed or opened the app (its
// content object, its properties with the control parameters in the kit's
// order) or an error text. The process's kit is installed by the app;
// without one no session starts.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standalone {

struct LinkContentObject {
    std::string identifier;
    std::string address;
    std::string description;
};

struct LinkProperties {
    std::string alias;
    std::string channel;
    // Kept in the order they came.
    std::vector<std::pair<std::string, std::string>> controlParams;
};

class DeepLinkKit {
public:
    using Callback = std::function<void(const std::optional<LinkContentObject>& content,
                                        const std::optional<LinkProperties>& properties,
                                        const std::optional<std::string>& error)>;
    virtual ~DeepLinkKit() = default;
    virtual void InitSession(Callback callback) = 0;

    static std::shared_ptr<DeepLinkKit>& Installed();
};

// The link of a launch given as text: "key=value" pairs joined by "&",
// percent-encoded, in order. An empty text is a launch without a link;
// text that does not read as such pairs answers with an error.
class TextLinkKit final : public DeepLinkKit {
public:
    explicit TextLinkKit(std::string linkText) : linkText_(std::move(linkText)) {}
    void InitSession(Callback callback) override;

    // The pairs of a link text; none when it is malformed.
    static std::optional<std::vector<std::pair<std::string, std::string>>> ParseParameters(const std::string& text);

private:
    std::string linkText_;
};

}  // namespace standalone
