/*
 * Keeps the service's content as plain files under one data folder: an experience per JSON file in
 * vres, the showcase list in showcase.json, and media in the files folder. Reads go to disk on
 * each call and nothing is cached, so a changed file counts from the next request. Slugs and path
 * segments pass IsSafeName before they become part of a path. Documents are returned as stored,
 * with their "{base}" placeholders, and the caller runs ExpandBase on its own copy.
 */
#include "content-service/Catalogue.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "content-service/SafeName.h"
#include "imagegen/Codec.h"

namespace contentservice {

namespace {

// A missing file and malformed JSON both give an empty optional. Any valid JSON passes, even a
// bare null, so callers check the type they need.
std::optional<Json> ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    Json doc = Json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

void WriteJson(const std::filesystem::path& path, const Json& doc) { imagegen::WriteFileAtomic(path, doc.dump(2) + "\n"); }

}  // namespace

Catalogue::Catalogue(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

std::vector<std::string> Catalogue::ExperienceSlugs() const {
    std::vector<std::string> slugs;
    std::error_code ec;
    // With the error code a missing folder gives an empty range instead of an exception, and so an
    // empty list.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_ / "vres", ec)) {
        if (entry.path().extension() != ".json") continue;
        const std::string slug = entry.path().stem().string();
        if (IsSafeName(slug)) slugs.push_back(slug);
    }
    // Directory order is unspecified; sorting makes the list, and the search order of FindRender,
    // repeatable.
    std::sort(slugs.begin(), slugs.end());
    return slugs;
}

std::optional<Json> Catalogue::Experience(std::string_view slug) const {
    if (!IsSafeName(slug)) return std::nullopt;
    auto doc = ReadJson(dataDir_ / "vres" / (std::string(slug) + ".json"));
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

// The document's own slug chooses the file, so an existing experience with that slug is replaced.
// Nothing else in it is checked, which is why FindRender tests each level it enters.
bool Catalogue::PutExperience(const Json& doc, std::string& error) {
    if (!doc.is_object() || !doc.contains("slug") || !doc["slug"].is_string()) {
        error = "an experience is an object with a text \"slug\"";
        return false;
    }
    const std::string slug = doc["slug"].get<std::string>();
    if (!IsSafeName(slug)) {
        error = "unsafe experience slug";
        return false;
    }
    try {
        WriteJson(dataDir_ / "vres" / (slug + ".json"), doc);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool Catalogue::RemoveExperience(std::string_view slug) {
    if (!IsSafeName(slug)) return false;
    std::error_code ec;
    // False also when there was no such file or the removal failed. The slug may stay in
    // showcase.json.
    return std::filesystem::remove(dataDir_ / "vres" / (std::string(slug) + ".json"), ec);
}

std::vector<std::string> Catalogue::Showcase() const {
    std::vector<std::string> slugs;
    const auto doc = ReadJson(dataDir_ / "showcase.json");
    if (!doc || !doc->is_array()) return slugs;
    for (const auto& s : *doc)
        if (s.is_string() && IsSafeName(s.get<std::string>())) slugs.push_back(s.get<std::string>());
    return slugs;
}

bool Catalogue::SetShowcase(const std::vector<std::string>& slugs, std::string& error) {
    // Checked in full before writing, so one bad slug leaves the stored list unchanged. Slugs
    // without an experience are accepted.
    for (const auto& s : slugs) {
        if (!IsSafeName(s)) {
            error = "unsafe experience slug";
            return false;
        }
    }
    try {
        WriteJson(dataDir_ / "showcase.json", Json(slugs));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Walks experiences, groups and renders, and returns a copy of the first render with this slug. If
// two experiences hold it, the one whose slug sorts first wins. Parts of an unexpected shape are
// skipped.
std::optional<Json> Catalogue::FindRender(std::string_view slug) const {
    for (const auto& vre : ExperienceSlugs()) {
        const auto doc = Experience(vre);
        if (!doc || !doc->contains("groups") || !(*doc)["groups"].is_array()) continue;
        for (const auto& group : (*doc)["groups"]) {
            if (!group.is_object() || !group.contains("fprs") || !group["fprs"].is_array()) continue;
            for (const auto& render : group["fprs"])
                if (render.is_object() && render.contains("slug") && render["slug"] == slug) return render;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Catalogue::File(const std::vector<std::string>& segments) const {
    if (segments.empty()) return std::nullopt;
    std::filesystem::path path = filesDir();
    for (const auto& s : segments) {
        if (!IsSafeName(s)) return std::nullopt;
        path /= s;
    }
    std::error_code ec;
    // The root is resolved too, otherwise a data folder reached through a link would not compare
    // with the resolved file.
    const auto root = std::filesystem::canonical(filesDir(), ec);
    if (ec) return std::nullopt;
    const auto real = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(real, ec)) return std::nullopt;
    // Links may still lead out of the folder: compare the resolved paths.
    const auto rel = real.lexically_relative(root);
    // With root /d/files, a link to /d/x.png gives "../x.png" and is refused, while
    // /d/files/a/x.png gives "a/x.png" and passes.
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return real;
}

// Changes the document in place, through nested arrays and object values but not keys. Only a
// placeholder at the start of a text is replaced: with base B, "{base}/a.jpg" becomes "B/a.jpg",
// while "see {base}" stays.
void Catalogue::ExpandBase(Json& doc, std::string_view base) {
    static constexpr std::string_view kPlaceholder = "{base}";
    if (doc.is_string()) {
        auto& text = doc.get_ref<std::string&>();
        if (text.compare(0, kPlaceholder.size(), kPlaceholder) == 0) text.replace(0, kPlaceholder.size(), base);
    } else if (doc.is_structured()) {
        for (auto& item : doc) ExpandBase(item, base);
    }
}

}  // namespace contentservice
