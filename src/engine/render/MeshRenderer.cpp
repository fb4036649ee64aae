/*
 * Registers renderers and lights with the engine while they are enabled, and gives a renderer its
 * own material copies on request. m_instanced marks the slots already copied, so repeated calls
 * return the same instances.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"

void Renderer::OnEnable()
{
    Engine::Get().Register(this);
}
void Renderer::OnDisable()
{
    Engine::Get().Unregister(this);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m)
{
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    // The new material is shared again, so the next GetMaterial must clone it.
    if (!m_instanced.empty()) m_instanced[0] = false;
}

std::shared_ptr<Material> Renderer::GetMaterial()
{
    GetMaterials();
    return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::GetMaterials()
{
    // Slots added since the last call start unmarked.
    m_instanced.resize(sharedMaterials.size(), false);
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        if (!m_instanced[i])
        {
            if (sharedMaterials[i]) sharedMaterials[i] = sharedMaterials[i]->Clone();
            m_instanced[i] = true;
        }
    return sharedMaterials;
}

void Light::OnEnable()
{
    Engine::Get().Register(this);
}
void Light::OnDisable()
{
    Engine::Get().Unregister(this);
}
