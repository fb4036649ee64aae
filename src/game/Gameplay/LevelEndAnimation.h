#pragma once
// The reveal at the end of a level: lifts the assembled board, pulls the pieces together, squashes
// it, spins it three times with a burst of particles, then shows one mesh of the whole object.
//
// Timeline (game time) from StartLevelEndAnimation():
//   0 s       sound "finalpiece_reveal"; lift to (0, 5, -2.5) and tilt to -25° about x, 1 s
//   1 s       pieces gather at the attach point's origin (0.25 s); squash to (0.75, 1, 0.75)
//   1.1625 s  three spins of the attach point (0.75 + 0.5 + 1 s); "FX/FX_FinalPieceUnlock" plays
//   2.3025 s  piece renderers off, "Master Object" on
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

class LevelEndAnimation : public Component
{
public:
    /// Builds the attach point and the master object and starts the sequence. Call once, after
    /// SetMasterMesh, with the wood pieces already moved under this object.
    void StartLevelEndAnimation();
    void SetMasterMesh(std::shared_ptr<Mesh> masterMesh) { m_MasterMesh = std::move(masterMesh); }

    /// "AttachPoint" (spins) and "Master Object" (shown at the end); nullptr before the start.
    Transform* AttachPoint() const;
    SceneObject* MasterObject() const { return m_MasterMeshObject.Get(); }
    /// Whether the sequence has shown the master object.
    bool IsFinished() const { return m_Finished; }

private:
    Routine _RunLevelEndAnimation();
    Routine SpinAroundZ(Handle<SceneObject> trans);
    Routine MoveObjectToLocalPosition(Handle<SceneObject> go, Vec3 targetPos, float animDuration);
    Routine RotateObjectToLocalRotation(Handle<SceneObject> go, Quat targetRot, float animDuration);
    Routine ScaleObjectToLocalScale(Handle<SceneObject> go, Vec3 targetScale, float animDuration);

    std::vector<Handle<MeshRenderer>> m_PieceRenderers;
    std::shared_ptr<Mesh> m_MasterMesh;
    Handle<SceneObject> m_MasterMeshObject;
    Handle<SceneObject> m_AttachPoint;
    bool m_Finished = false;
};
