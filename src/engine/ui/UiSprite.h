#pragma once
// Picture widgets: a sprite from an atlas by name, and a whole texture.
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiWidget.h"

#include <string>

enum class UiSpriteType : uint8_t
{
    Simple, ///< the sprite stretched over the rectangle
    Sliced, ///< nine-slice: corners keep their size, edges and centre stretch
    Filled, ///< only `fillAmount` of it, along `fillDirection` (a sprite with borders keeps its caps)
};
enum class UiFillDirection : uint8_t
{
    Horizontal,
    Vertical,
    Radial360
};

class UiSprite : public UiWidget
{
public:
    std::shared_ptr<UiAtlas> atlas; ///< nullptr: the game's atlas
    UiSpriteType type = UiSpriteType::Simple;
    UiFillDirection fillDirection = UiFillDirection::Horizontal;
    float fillAmount = 1;    ///< 0-1
    bool invertFill = false; ///< horizontal from the right, vertical from the top, radial anticlockwise
    /// Scale of the nine-slice borders (atlas pixels to UI units).
    float borderScale = 1;

    const std::string& SpriteName() const { return m_spriteName; }
    /// Shows another sprite of the atlas ("star_full", "star_empty", …). A name the atlas lacks is
    /// reported once and draws nothing.
    void SetSprite(const std::string& name);
    /// The sprite's data in its atlas, or nullptr.
    const UiSpriteData* Data() const;
    /// Sets the size to the sprite's own size in atlas pixels.
    void MakePixelPerfect();
    void SetFillAmount(float f) { fillAmount = Math::Clamp01(f); }

    void Fill(UiDrawContext& ctx) override;

private:
    std::string m_spriteName;
    mutable std::string m_warnedFor;
};

/// A texture drawn over the rectangle (preview pictures, rendered images).
class UiTexture : public UiWidget
{
public:
    Rect uvRect{0, 0, 1, 1};
    const std::shared_ptr<Texture2D>& Texture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture2D> texture) { m_texture = std::move(texture); }
    void Fill(UiDrawContext& ctx) override;

private:
    std::shared_ptr<Texture2D> m_texture;
};
