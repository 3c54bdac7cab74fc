#pragma once
// A shader name and named properties (textures such as "_MainTex", colours
// such as "_Color" and "_Tint", floats such as "_Rotation"). Materials are
// shared as std::shared_ptr<Material>; copying one copies its properties, so
// a base material can be cloned per face.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

class Material {
public:
    explicit Material(std::string shaderName);
    Material(const Material& other);
    Material& operator=(const Material& other);
    ~Material();

    std::string name;

    const std::string& shaderName() const { return shaderName_; }
    void SetShaderName(std::string shaderName);

    void SetTexture(const std::string& property, TexturePtr texture);
    // Empty when the property is unset or was set to no texture.
    TexturePtr GetTexture(const std::string& property) const;
    void SetColor(const std::string& property, const Color& color);
    std::optional<Color> GetColor(const std::string& property) const;
    void SetFloat(const std::string& property, float value);
    std::optional<float> GetFloat(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    // The "_MainTex" and "_Color" shorthands.
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }
    // White when "_Color" is unset.
    Color color() const { return GetColor("_Color").value_or(Color::White()); }
    void SetColor(const Color& color) { SetColor("_Color", color); }

    const std::map<std::string, TexturePtr>& textures() const { return textures_; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }

    // How many materials are alive; lets tests and benchmarks catch leaks.
    static std::int64_t LiveCount();

private:
    std::string shaderName_;
    std::map<std::string, TexturePtr> textures_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
