#include "engine/render/Material.h"

#include "engine/render/Texture.h"

#include <atomic>

namespace
{
// Only ever counts up: a stamp handed out is never handed out again (not game state; never reset).
std::atomic<uint64_t> s_nextStamp{1};
} // namespace

void Material::Changed()
{
    m_version = s_nextStamp.fetch_add(1, std::memory_order_relaxed);
}

Rgba Material::GetColor(const std::string& prop, Rgba fallback) const
{
    auto it = m_colors.find(prop);
    return it == m_colors.end() ? fallback : it->second;
}

float Material::GetFloat(const std::string& prop, float fallback) const
{
    auto it = m_floats.find(prop);
    return it == m_floats.end() ? fallback : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& prop) const
{
    auto it = m_textures.find(prop);
    return it == m_textures.end() ? nullptr : it->second;
}
