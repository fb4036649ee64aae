/*
 * Turns a JSON description and its picture into sprites looked up by name, and keeps one shared
 * default atlas. Load reads the text, loads the picture it names from the same folder and passes
 * both to FromJson, which checks each sprite against the picture's size and works out its
 * rectangle, texture coordinates and solid or inked area from the texels. A bad sprite is skipped
 * with a warning, while a missing picture or sprite table yields nullptr. Default keeps the result
 * of Load in one static state, which SetDefault can replace.
 */
#include "engine/ui/UiAtlas.h"

#include "engine/core/Assets.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace
{
// `tried` tells a failed read from one not yet made, since `atlas` is nullptr in both cases.
// `root` is the asset folder seen by the latest Default() call.
struct DefaultState
{
    std::shared_ptr<UiAtlas> atlas;
    bool tried = false;
    std::string root;
};
constexpr const char* kDefaultAtlas = "UI/ui_atlas.json";

/// The picture file a description names ("texture"), or empty.
std::string PictureNamed(const nlohmann::json& doc)
{
    // The order matters: operator[] on a const json needs the key to be present, so contains() is
    // asked first.
    return doc.is_object() && doc.contains("texture") && doc["texture"].is_string()
               ? doc["texture"].get<std::string>()
               : std::string();
}

/// The picture `picture` of the description `relativeJsonPath`, which lies beside it.
std::string PicturePath(const std::string& relativeJsonPath, const std::string& picture)
{
    // "UI/ui_atlas.json" with "ui_atlas.png" becomes "UI/ui_atlas.png" before the asset root is
    // applied.
    const std::filesystem::path folder = std::filesystem::path(relativeJsonPath).parent_path();
    return Assets::Path((folder / picture).string());
}

DefaultState& Defaults()
{
    static DefaultState s;
    return s;
}
} // namespace

namespace
{
/// True when every texel of `r` (texture pixels, origin bottom-left) is 255, 255, 255, 255.
bool AllOpaqueWhite(const Texture2D& t, const Rect& r)
{
    const auto& px = t.Data();
    const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width), y1 = int(r.y + r.height);
    // Four bytes per texel are expected; with fewer the sprite counts as not solid. `r` must
    // already lie inside the picture, which FromJson checks before it calls.
    if (px.size() < size_t(t.Width()) * size_t(t.Height()) * 4) return false;
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* row = px.data() + (size_t(y) * size_t(t.Width()) + size_t(x0)) * 4;
        for (size_t i = 0, n = size_t(x1 - x0) * 4; i < n; ++i)
            if (row[i] != 255) return false;
    }
    return true;
}
/// The box of the texels of `r` whose alpha is not 0 (empty when there are none).
Rect InkedBox(const Texture2D& t, const Rect& r)
{
    const auto& px = t.Data();
    const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width), y1 = int(r.y + r.height);
    if (px.size() < size_t(t.Width()) * size_t(t.Height()) * 4) return r;
    // The box starts inside out, so the first inked texel sets all four edges, and hx stays below
    // lx when there is none.
    int lx = x1, ly = y1, hx = x0 - 1, hy = y0 - 1;
    for (int y = y0; y < y1; ++y)
    {
        const uint8_t* row = px.data() + (size_t(y) * size_t(t.Width()) + size_t(x0)) * 4;
        for (int x = x0; x < x1; ++x)
            if (row[size_t(x - x0) * 4 + 3] != 0)
            {
                lx = std::min(lx, x), hx = std::max(hx, x);
                ly = std::min(ly, y), hy = std::max(hy, y);
            }
    }
    if (hx < lx) return {};
    // hx and hy are the last inked texels, hence the + 1: ink in columns 3 to 5 gives a width of 5
    // + 1 - 3 = 3.
    return {float(lx), float(ly), float(hx + 1 - lx), float(hy + 1 - ly)};
}
} // namespace

std::shared_ptr<UiAtlas> UiAtlas::FromJson(const std::string& jsonText, std::shared_ptr<Texture2D> texture,
                                           const std::string& sourceName)
{
    SalvagedJson parsed = ParseJsonSalvaging(jsonText);
    nlohmann::json& doc = parsed.doc;
    // A syntax error alone does not end the load: whatever was salvaged is used, provided it still
    // holds a "sprites" object.
    if (!parsed.error.empty())
        Log::Error(Cat("[UI] The atlas ", sourceName, " is not valid JSON at ", parsed.error,
                       doc.is_object() ? "; the sprites described before it are kept" : ""));
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object())
    {
        Log::Error(Cat("[UI] The atlas ", sourceName,
                       " is not an atlas description (expected an object with \"sprites\")"));
        return nullptr;
    }
    if (!texture)
    {
        Log::Error(Cat("[UI] The atlas ", sourceName, " has no picture"));
        return nullptr;
    }
    auto atlas = std::make_shared<UiAtlas>();
    atlas->m_name = sourceName;
    atlas->m_texture = std::move(texture);
    const float tw = float(atlas->m_texture->Width()), th = float(atlas->m_texture->Height());
    for (auto& item : doc["sprites"].items())
    {
        // Named references, not a structured binding: the lambdas below capture them.
        const std::string& name = item.key();
        nlohmann::json& s = item.value();
        if (!s.is_object() || !s.contains("x") || !s.contains("y") || !s.contains("w") || !s.contains("h"))
        {
            Log::Warning(Cat("[UI] The atlas ", sourceName, " describes the sprite '", name,
                             "' without x, y, w, h; skipped"));
            continue;
        }
        UiSpriteData d;
        d.name = name;
        // A value that is not a number reads as -1, which fails the range check below, so the
        // sprite is skipped.
        auto num = [&](const char* k) { return s[k].is_number() ? s[k].get<float>() : -1.0f; };
        float x = num("x"), y = num("y"), w = num("w"), h = num("h");
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > tw || y + h > th)
        {
            Log::Warning(Cat("[UI] The sprite '", name, "' of the atlas ", sourceName,
                             " lies outside its picture; skipped"));
            continue;
        }
        // The description counts y from the top, the texture from the bottom. In a picture 256
        // high, y 0 and h 96 give a bottom edge of 256 - 96 = 160, so v runs from 0.625 to 1.
        d.pixels = {x, th - (y + h), w, h};
        if (s.contains("border") && s["border"].is_array() && s["border"].size() == 4)
        {
            const auto& b = s["border"];
            // Negative or non-numeric parts become 0; a border that is not an array of four leaves
            // all sides at 0.
            auto part = [&](size_t i) { return b[i].is_number() ? std::max(0.0f, b[i].get<float>()) : 0.0f; };
            d.border = {part(0), part(1), part(2), part(3)};
        }
        d.uv0 = {d.pixels.x / tw, d.pixels.y / th};
        d.uv1 = {(d.pixels.x + w) / tw, (d.pixels.y + h) / th};
        d.solid = AllOpaqueWhite(*atlas->m_texture, d.pixels);
        d.inked = d.solid ? d.pixels : InkedBox(*atlas->m_texture, d.pixels);
        atlas->m_sprites[name] = d;
    }
    return atlas;
}

std::shared_ptr<UiAtlas> UiAtlas::Load(const std::string& relativeJsonPath)
{
    auto text = Assets::ReadText(relativeJsonPath);
    if (!text)
    {
        Log::Error(Cat("[UI] Cannot read the atlas ", Assets::Path(relativeJsonPath)));
        return nullptr;
    }
    SalvagedJson parsed = ParseJsonSalvaging(*text);
    const std::string picture = PictureNamed(parsed.doc);
    // An error after the picture's name is let through, because earlier sprites may still be
    // usable; FromJson parses the text again and logs it.
    if (picture.empty() && !parsed.error.empty())
    {
        Log::Error(Cat("[UI] The atlas ", relativeJsonPath, " is not valid JSON at ", parsed.error,
                       " (before it names its picture)"));
        return nullptr;
    }
    if (picture.empty() || picture.find("..") != std::string::npos)
    {
        Log::Error(Cat("[UI] The atlas ", relativeJsonPath, " names no picture (\"texture\")"));
        return nullptr;
    }
    auto texture = Texture2D::Load(PicturePath(relativeJsonPath, picture));
    if (!texture) return nullptr;
    texture->filter = TextureFilter::Bilinear;
    texture->wrap = TextureWrap::Clamp;
    return FromJson(*text, std::move(texture), relativeJsonPath);
}

std::shared_ptr<UiAtlas> UiAtlas::Default()
{
    DefaultState& s = Defaults();
    // Only a failed attempt is repeated after the root changes; an atlas already held is kept.
    if (s.root != Assets::Root())
    {
        s.root = Assets::Root();
        if (s.tried && !s.atlas) s.tried = false; // another asset folder may have it
    }
    if (!s.tried)
    {
        // Set before the read, so a missing atlas is not read and logged again on each call.
        s.tried = true;
        s.atlas = Load(kDefaultAtlas);
    }
    return s.atlas;
}

void UiAtlas::SetDefault(std::shared_ptr<UiAtlas> atlas)
{
    Defaults().atlas = std::move(atlas);
    // Read back from the stored atlas, as the parameter has been moved from by now.
    Defaults().tried = Defaults().atlas != nullptr;
}

const UiSpriteData* UiAtlas::Find(const std::string& name) const
{
    auto it = m_sprites.find(name);
    // The pointer leads into the map, whose nodes do not move, so it outlasts later Add() calls
    // but not the atlas.
    return it == m_sprites.end() ? nullptr : &it->second;
}

std::vector<std::string> UiAtlas::SpriteNames() const
{
    std::vector<std::string> out;
    for (auto& [n, s] : m_sprites)
        out.push_back(n);
    return out;
}

void UiAtlas::Add(UiSpriteData sprite)
{
    std::string n = sprite.name;
    // An existing sprite of that name is overwritten in place, so pointers from Find() then show
    // the new data.
    m_sprites[n] = std::move(sprite);
}

std::string UiAtlas::DefaultPicturePath()
{
    // Applies the same name checks as Load, but logs nothing itself, loads no texture and leaves
    // the cached default alone.
    auto text = Assets::ReadText(kDefaultAtlas);
    if (!text) return {};
    const std::string picture = PictureNamed(ParseJsonSalvaging(*text).doc);
    if (picture.empty() || picture.find("..") != std::string::npos) return {};
    return PicturePath(kDefaultAtlas, picture);
}
