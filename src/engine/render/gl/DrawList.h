#pragma once
// What one camera draws, in drawing order: the CPU half of the renderer, free of any GL call so it
// can be tested and measured headless.
//
// Order: queues below RenderQueue::Transparent (background, geometry, alpha test) first, by queue,
// then grouped by material (groups nearest first) and within a group by mesh, near to far; then
// transparent queues by queue, far to near.
// A renderer is drawn when it is registered (enabled and active), its object's layer is in the
// camera's culling mask, it has a mesh (or live particles) and its world bounds touch the frustum.
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Camera;
class Material;
class Mesh;
class Renderer;
class ParticleSystem;

struct CameraView
{
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Rect pixels;
    uint32_t cullingMask = 0xFFFFFFFFu;

    static CameraView Of(const Camera& camera);
};

struct DrawItem
{
    const Renderer* renderer = nullptr;
    const Mesh* mesh = nullptr;                       ///< nullptr for particles
    const std::shared_ptr<Mesh>* meshOwner = nullptr; ///< the mesh filter's reference (for the GPU cache)
    const ParticleSystem* particles = nullptr;
    const Material* material = nullptr;
    int submesh = 0;
    int queue = 0;         ///< material queue + the renderer's sorting order
    float distance = 0;    ///< along the camera's forward axis, to the bounds' centre
    bool mirrored = false; ///< the model matrix flips handedness (negative scale)
    Mat4 model{1};
};

/// The six planes of a view-projection's frustum (normals pointing inwards).
struct Frustum
{
    Vec4 planes[6];
    static Frustum FromMatrix(const Mat4& viewProjection);
    /// True when the world box is at least partly inside.
    bool Touches(const Bounds& worldBox) const;
};

/// World box of a local box under a transform.
Bounds TransformBounds(const Mat4& model, const Bounds& local);

class DrawListBuilder
{
public:
    /// Fills `out` (cleared first) with what `view` draws of `renderers`. `everything`: also
    /// what lies outside the frustum and particle systems with no particle alive (a warm-up
    /// draw of all that the view may come to show).
    void Build(const CameraView& view, const std::vector<Renderer*>& renderers, std::vector<DrawItem>& out,
               bool everything = false);
    /// Renderers left out by the frustum in the last Build.
    int Culled() const { return m_culled; }

private:
    struct GroupNearest
    {
        const Material* material;
        int queue;
        float distance;
    };
    int m_culled = 0;
    // Scratch kept between frames so building a list allocates nothing once warm.
    std::vector<GroupNearest> m_groupNearest;
    std::vector<std::pair<const Mesh*, int>> m_groupMeshes;
    std::vector<DrawItem> m_regrouped;
};
