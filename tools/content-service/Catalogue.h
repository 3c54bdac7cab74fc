#pragma once
// The experiences the service offers, kept as documents in the service's JSON
// format under the data folder, and the files they name:
//   DIR/vres/<slug>.json   one experience
//   DIR/showcase.json      the slugs of the showcase list, in order
//   DIR/files/...          faces, thumbnails, logos, audio, floorplans (served under /files/)
// Addresses in the documents may start with "{base}", which is replaced by the
// service's own "http://127.0.0.1:PORT" when a document is sent.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentservice {

using Json = nlohmann::ordered_json;

class Catalogue {
public:
    explicit Catalogue(std::filesystem::path dataDir);

    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::filesystem::path filesDir() const { return dataDir_ / "files"; }

    std::vector<std::string> ExperienceSlugs() const;
    std::optional<Json> Experience(std::string_view slug) const;
    // The document's "slug" names it; false with `error` when it is missing or unsafe.
    bool PutExperience(const Json& doc, std::string& error);
    bool RemoveExperience(std::string_view slug);

    std::vector<std::string> Showcase() const;
    bool SetShowcase(const std::vector<std::string>& slugs, std::string& error);

    // The first render of that slug in any experience (slugs in order, groups, renders).
    std::optional<Json> FindRender(std::string_view slug) const;

    // The file under files/ that the decoded path segments name; empty for anything
    // that is not a regular file inside that folder (parent steps, links leading out).
    std::optional<std::filesystem::path> File(const std::vector<std::string>& segments) const;

    // Replaces a leading "{base}" in every text of `doc`.
    static void ExpandBase(Json& doc, std::string_view base);

private:
    std::filesystem::path dataDir_;
};

}  // namespace contentservice
