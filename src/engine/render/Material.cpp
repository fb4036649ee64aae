#include "engine/render/Material.h"

#include "engine/render/Texture.h"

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
