#pragma once
// A shader name with named colour, float and texture properties, and a render queue.
// Renderers share materials; MeshRenderer::GetMaterial() gives a renderer its own instance.
#include "engine/math/Math.h"

#include <map>
#include <memory>
#include <string>

class Texture2D;

namespace RenderQueue
{
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
} // namespace RenderQueue

class Material
{
public:
    explicit Material(std::string shader = "Standard") : m_shader(std::move(shader)) { Changed(); }
    std::string name;

    const std::string& Shader() const { return m_shader; }
    void SetShader(std::string s)
    {
        m_shader = std::move(s);
        Changed();
    }
    int renderQueue = RenderQueue::Geometry;
    bool IsTransparent() const { return renderQueue >= RenderQueue::Transparent; }

    void SetColor(const std::string& prop, Rgba c)
    {
        m_colors[prop] = c;
        Changed();
    }
    Rgba GetColor(const std::string& prop, Rgba fallback = Rgba::White()) const;
    bool HasColor(const std::string& prop) const { return m_colors.count(prop) != 0; }
    void SetFloat(const std::string& prop, float v)
    {
        m_floats[prop] = v;
        Changed();
    }
    float GetFloat(const std::string& prop, float fallback = 0) const;
    void SetTexture(const std::string& prop, std::shared_ptr<Texture2D> t)
    {
        m_textures[prop] = std::move(t);
        Changed();
    }
    std::shared_ptr<Texture2D> GetTexture(const std::string& prop) const;

    /// The main colour ("_Color").
    Rgba Color() const { return GetColor("_Color"); }
    void SetColor(Rgba c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> MainTexture() const { return GetTexture("_MainTex"); }

    const std::map<std::string, Rgba>& Colors() const { return m_colors; }
    const std::map<std::string, float>& Floats() const { return m_floats; }
    const std::map<std::string, std::shared_ptr<Texture2D>>& Textures() const { return m_textures; }

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    /// A stamp of the shader and properties (not of renderQueue, nor of the textures' pixels):
    /// it changes with every setter call. Stamps are unique across materials, so a material
    /// assigned from another takes the other's stamp and still reads as changed.
    uint64_t Version() const { return m_version; }

private:
    void Changed();
    std::string m_shader;
    std::map<std::string, Rgba> m_colors;
    std::map<std::string, float> m_floats;
    std::map<std::string, std::shared_ptr<Texture2D>> m_textures;
    uint64_t m_version = 0;
};
