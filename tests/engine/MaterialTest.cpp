/*
 * Checks a material as a set of colours, numbers and textures looked up by name, with shorthands
 * for the main colour and main texture. Copies take over the values and then change independently,
 * and a static count follows how many materials are alive.
 */
#include "engine/Material.h"

#include <gtest/gtest.h>

using engine::Color;
using engine::Material;

TEST(MaterialTest, PropertiesByNameWithShorthands) {
    Material m("UI/Default");
    EXPECT_EQ(m.shaderName(), "UI/Default");
    EXPECT_EQ(m.color(), Color::White()) << "unset _Color reads white";
    // Reading by name tells an unset property apart by an empty result, whereas color() falls back
    // to white.
    EXPECT_FALSE(m.GetColor("_Tint").has_value());
    EXPECT_FALSE(m.GetFloat("_Rotation").has_value());
    EXPECT_EQ(m.mainTexture(), nullptr);

    auto texture = engine::Texture::Solid(2, 2, 1, 2, 3);
    m.SetMainTexture(texture);
    m.SetColor(Color{1, 0, 0, 0.5f});
    m.SetColor("_Tint", Color{0.5f, 0.5f, 0.5f, 0.5f});
    m.SetFloat("_Rotation", 180.0f);
    EXPECT_EQ(m.GetTexture("_MainTex"), texture);
    EXPECT_EQ(m.GetColor("_Color"), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(m.GetFloat("_Rotation"), 180.0f);
    EXPECT_TRUE(m.HasProperty("_Tint"));
    EXPECT_FALSE(m.HasProperty("_Other"));

    m.SetMainTexture(nullptr);
    EXPECT_EQ(m.mainTexture(), nullptr);
    // Setting a null texture keeps the entry, so it still differs from a property that was not
    // set.
    EXPECT_TRUE(m.HasProperty("_MainTex"));
}

TEST(MaterialTest, CopyStartsAlikeAndChangesApart) {
    auto base = std::make_shared<Material>("Skybox/UndistortSkyMesh");
    auto shared = engine::Texture::Solid(1, 1, 0, 0, 0);
    base->SetMainTexture(shared);
    base->SetFloat("_Rotation", 10.0f);
    auto copy = std::make_shared<Material>(*base);
    copy->SetFloat("_Rotation", 20.0f);
    copy->SetMainTexture(engine::Texture::Solid(1, 1, 9, 9, 9));
    EXPECT_EQ(base->GetFloat("_Rotation"), 10.0f);
    // The copy starts with the same texture object; replacing it there must leave the base's
    // pointer alone.
    EXPECT_EQ(base->mainTexture(), shared);
    EXPECT_NE(copy->mainTexture(), shared);
    EXPECT_EQ(copy->shaderName(), base->shaderName());
}

TEST(MaterialTest, LiveCountFollowsMaterialsAndTheirCopies) {
    const auto before = Material::LiveCount();
    {
        Material a("Unlit/Color");
        Material b(a);
        EXPECT_EQ(Material::LiveCount(), before + 2);
        // Assignment creates no object, so the count may not move; the copy construction above did
        // raise it.
        b = a;
        EXPECT_EQ(Material::LiveCount(), before + 2);
    }
    EXPECT_EQ(Material::LiveCount(), before);
}
