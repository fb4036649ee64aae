#pragma once
// Mesh filter (which mesh) and mesh renderer (how it is drawn) components, and lights.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

class MeshFilter : public Component
{
public:
    std::shared_ptr<Mesh> mesh;
};

/// Anything the renderer draws; registered with the engine while enabled and active.
class Renderer : public Component
{
public:
    void OnEnable() override;
    void OnDisable() override;
    /// Shared materials, one per submesh.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;
    /// Optional coarse stand-in with the same silhouette, drawn instead of the mesh filter's mesh
    /// when the shadows are made (small detailed objects cost less there).
    std::shared_ptr<Mesh> shadowMesh;
    /// Added to the material's render queue for this renderer (ordering of equal queues).
    int sortingOrder = 0;

    std::shared_ptr<Material> SharedMaterial() const
    {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own copy of its first material (made on first call, then kept).
    std::shared_ptr<Material> GetMaterial();
    /// Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& GetMaterials();

private:
    std::vector<bool> m_instanced;
};

class MeshRenderer : public Renderer
{
};

enum class LightType : uint8_t
{
    Directional,
    Point
};

class Light : public Component
{
public:
    void OnEnable() override;
    void OnDisable() override;
    LightType type = LightType::Directional;
    Rgba color = Rgba::White();
    float intensity = 1;
    float range = 10;
    bool shadows = true;
};
