#pragma once
// A text widget: a font, a size in UI units, wrapping inside its rectangle, the inline markup of
// UiText.h and an optional localization key. With a key the text is the key's text in the current
// language, set again whenever the language changes. The font actually drawn is the localization's
// replacement for the label's font (the game's font localizer picks one per language).
#include "engine/ui/UiText.h"
#include "engine/ui/UiWidget.h"

#include <string>

class UiFont;

enum class UiVerticalAlign : uint8_t
{
    Top,
    Middle,
    Bottom
};
enum class UiOverflow : uint8_t
{
    Shrink,       ///< wrap inside the width; shrink the text until it fits the rectangle
    Clamp,        ///< wrap inside the width; lines below the rectangle are not drawn
    ResizeHeight, ///< wrap inside the width; the height follows the text
    ResizeFreely, ///< no wrapping; the size follows the text
};
enum class UiTextEffect : uint8_t
{
    None,
    Shadow,
    Outline
};

class UiLabel : public UiWidget
{
public:
    float fontSize = 48; ///< UI units
    UiTextAlign alignment = UiTextAlign::Center;
    UiVerticalAlign verticalAlign = UiVerticalAlign::Middle;
    UiOverflow overflow = UiOverflow::Shrink;
    int maxLines = 0;      ///< 0: as many as fit
    float lineSpacing = 0; ///< extra UI units between lines
    bool supportMarkup = true;
    UiTextEffect effect = UiTextEffect::None;
    Rgba effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{3, -3}; ///< UI units

    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    /// The localization key ("" for none). Setting one sets the text at once.
    const std::string& Key() const { return m_key; }
    void SetKey(std::string key);
    /// Sets the text from the key in the current language (no-op without a key).
    void Localize();

    /// The label's own font (nullptr: the default Latin font).
    const std::shared_ptr<UiFont>& Font() const { return m_font; }
    void SetFont(std::shared_ptr<UiFont> font);
    /// The font drawn this frame: the localization's replacement for the label's font.
    std::shared_ptr<UiFont> DrawFont() const;

    /// Size of the laid-out text in UI units at the given pixels per unit (lays it out if needed).
    Vec2 PrintedSize(float pixelsPerUnit);
    /// Where the laid-out text block lies in the label's own frame (UI units), as it is drawn.
    Rect PrintedRect(float pixelsPerUnit);
    /// The pixel size the text is laid out at (after any shrinking), and whether lines were dropped.
    int PrintedPixelSize(float pixelsPerUnit);
    bool PrintedTruncated(float pixelsPerUnit);
    /// Number of times this label's text was laid out (relayouts are cached otherwise).
    int LayoutCount() const { return m_layoutCount; }

    void OnEnable() override;
    void OnDisable() override;
    void Fill(UiDrawContext& ctx) override;

private:
    void EnsureLayout(float pixelsPerUnit);

    std::string m_text;
    std::string m_key;
    std::shared_ptr<UiFont> m_font;
    uint64_t m_localizedAt = 0;

    UiTextLayout m_layout;
    std::shared_ptr<UiFont> m_layoutFont;
    int m_layoutPixelSize = 0;
    float m_layoutScale = 1; ///< shrink applied
    float m_layoutPpu = 0;
    Vec2 m_layoutSize{-1};
    uint64_t m_layoutGeneration = 0;
    bool m_dirty = true;
    int m_layoutCount = 0;
    UiOverflow m_layoutOverflow = UiOverflow::Shrink;
    float m_layoutFontSize = 0;
};
