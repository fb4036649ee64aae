#pragma once
// A sprite atlas: one picture and the named rectangles in it ("star_full", "button", …), each with
// optional nine-slice borders. Read from a JSON description beside its picture:
//
//   { "texture": "ui_atlas.png",
//     "sprites": { "panel": { "x": 0, "y": 0, "w": 96, "h": 96, "border": [32, 32, 32, 32] }, … } }
//
// x and y count pixels from the picture's top-left corner; border is left, bottom, right, top.
#include "engine/math/Math.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Texture2D;

struct UiSpriteData
{
    std::string name;
    Rect pixels;         ///< in the texture, origin bottom-left
    Vec4 border{0};      ///< left, bottom, right, top in pixels
    Vec2 uv0{0}, uv1{1}; ///< bottom-left and top-right
    /// Every texel is opaque white: the sprite is drawn as plain colour, without reading the
    /// texture (large fills and shades cost a software rasteriser much less that way).
    bool solid = false;
    /// The box of the texels with any alpha, in `pixels`' space (empty when every texel is
    /// clear): a simple sprite is drawn only over it, not over its clear margins.
    Rect inked;
};

class UiAtlas
{
public:
    /// Reads an atlas description (asset-relative path of its JSON). nullptr, with an error naming the
    /// file, when it cannot be read.
    static std::shared_ptr<UiAtlas> Load(const std::string& relativeJsonPath);
    /// Parses a description; `texture` is the picture it describes. nullptr with an error on bad data.
    static std::shared_ptr<UiAtlas> FromJson(const std::string& jsonText, std::shared_ptr<Texture2D> texture,
                                             const std::string& sourceName);
    /// The game's atlas "UI/ui_atlas.json", read once (nullptr when it is missing).
    static std::shared_ptr<UiAtlas> Default();
    /// The file of the default atlas's picture, as Default() will read it; empty when the
    /// description cannot be read or names none (Default() then says why).
    static std::string DefaultPicturePath();
    /// Replaces the default atlas (tests); nullptr forgets it so the next Default() reads it again.
    static void SetDefault(std::shared_ptr<UiAtlas> atlas);

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<Texture2D>& Texture() const { return m_texture; }
    /// The sprite of that name, or nullptr.
    const UiSpriteData* Find(const std::string& name) const;
    std::vector<std::string> SpriteNames() const;
    void Add(UiSpriteData sprite);

private:
    std::string m_name;
    std::shared_ptr<Texture2D> m_texture;
    std::map<std::string, UiSpriteData, std::less<>> m_sprites;
};
