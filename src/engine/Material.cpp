/*
 * Keeps a material's properties in three maps, one per value type, which the setters fill and the
 * getters search without adding entries. The constructors and the destructor also keep a
 * process-wide count of live materials.
 */
#include "engine/Material.h"

#include <atomic>

namespace engine {

namespace {
// Atomic, so the count stays right when materials are made or destroyed on several threads.
std::atomic<std::int64_t> g_liveMaterials{0};
}

Material::Material(std::string shaderName) : shaderName_(std::move(shaderName)) { ++g_liveMaterials; }

// Written out because an implicit copy would skip the count that the destructor lowers. Texture
// pointers are copied, not the textures. With no move constructor declared, moving a material also
// copies it.
Material::Material(const Material& other)
    : name(other.name),
      shaderName_(other.shaderName_),
      textures_(other.textures_),
      colors_(other.colors_),
      floats_(other.floats_) {
    ++g_liveMaterials;
}

// No material is created or destroyed here, so the live count stays as it is.
Material& Material::operator=(const Material& other) {
    if (this != &other) {
        name = other.name;
        shaderName_ = other.shaderName_;
        textures_ = other.textures_;
        colors_ = other.colors_;
        floats_ = other.floats_;
    }
    return *this;
}

Material::~Material() { --g_liveMaterials; }

void Material::SetShaderName(std::string shaderName) { shaderName_ = std::move(shaderName); }

void Material::SetTexture(const std::string& property, TexturePtr texture) {
    // An empty texture still leaves an entry, so HasProperty is true while GetTexture returns
    // nothing.
    textures_[property] = std::move(texture);
}

TexturePtr Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetColor(const std::string& property, const Color& color) { colors_[property] = color; }

std::optional<Color> Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

void Material::SetFloat(const std::string& property, float value) { floats_[property] = value; }

std::optional<float> Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    if (it == floats_.end()) return std::nullopt;
    return it->second;
}

bool Material::HasProperty(const std::string& property) const {
    // The maps are independent: one name can hold a colour and a float at once, and setting one
    // does not clear the other.
    return textures_.count(property) != 0 || colors_.count(property) != 0 || floats_.count(property) != 0;
}

std::int64_t Material::LiveCount() { return g_liveMaterials.load(); }

}  // namespace engine
