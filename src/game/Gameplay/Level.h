#pragma once
// The board of the level being played. When the level has been built it collects the planks, shows
// one chalk outline at a time in random order, passes the screw button's requests to the active plank
// with a vibration that follows its progress, slides the board into and out of view, and detects when
// every plank is finished; then it reports the level, starts the level-end animation and, 3.5 s
// later, tells the gallery and the user interface. Almost every entry point is static and acts on the
// one board of the running level; each answers a neutral value without a board or before StartLevel.
#include "engine/anim/Tween.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/Gameplay/Screw.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SceneObject;

namespace Tollendal::Joinwright::Gameplay
{
class ChalkOutline;
class Plank;
class PuzzleLevel;

class Level : public Component
{
public:
    /// Slides the board out of view / into view (durations and curves set in the level template).
    Handle<TweenPosition> m_MoveOutTween;
    Handle<TweenPosition> m_MoveInTween;
    /// A designer's reference object; hidden as soon as the board is created.
    Handle<SceneObject> m_Reference;
    Handle<PuzzleLevel> m_PuzzleLevel;

    /// How the board level editor tells the board that it is play-testing this level, and how the
    /// board hands back to it (set by the editor; unset in the game).
    static std::function<bool()> s_IsPlayTesting;
    static std::function<void(float delay)> s_ResumeEditing;

    void Awake() override;
    void OnDestroy() override;
    /// Completion check (every plank finished, or F3 released).
    void Update() override;

    /// Starts play once the level is built (listener of PuzzleLevel::m_OnLevelInitComplete).
    void StartLevel();

    /// The board of the running level, or nullptr.
    static Level* Instance();
    /// The name of this board's level record ("" before it has one).
    std::string LevelName() const;
    /// The name of the running level, "" without a board.
    static std::string CurrentLevelName();
    static void MoveGameboardIn();
    static void MoveGameboardOut();
    /// Mean overall progress of the planks, 0-1.
    static float GetTotalLevelProgress();
    static Vec3 GetPieceMeshOffset(int pieceIndex);
    static std::shared_ptr<Texture2D> GetPiecePreviewTexture(int pieceIndex);
    static std::shared_ptr<Mesh> GetWoodPieceMesh(int pieceIndex);
    static int GetPieceCount();
    /// Every existing screw takes the selected screw kind's head and material.
    static void SetScrewHeadMesh();
    /// Every plank takes the selected wood finish.
    static void SetWoodMaterials();
    static bool HasLevelBeenCompleted();
    /// One unit above a random screw of a random plank.
    static Vec3 GetTutorialScrewPosition();
    static void SetActivePlank(Plank* plank);
    /// The outlines of all planks whose outline is shown and which are not placed, in plank order
    /// (an entry is nullptr for a plank without outline). Empty without a board.
    static std::vector<ChalkOutline*> GetActiveOutlines();
    /// Piece index of the first active outline's plank, -1 when there is none.
    static int GetActiveOutlinePieceIndex();
    /// One screw request; called every frame while the screw button is held. Once the active plank
    /// is finished (it has sent "OnPieceCompleted"), the next request hands it over: "PlankScrewedIn"
    /// and the next outline. A request between its last screw going in and its finish does nothing.
    static void ScrewActivePlank(Screw::ESCREWPRECISION screwPrecision);
    /// Stops the continuous vibration.
    static void StopScrewing();

    // Queries for the built-in player and tools.
    /// The plank the screw button drives, or nullptr.
    static Plank* GetActivePlank();
    /// Piece index of the first unfinished plank that can never be finished (no screws, a screw that
    /// cannot be driven, no outline to drop its shape on); -1 when every plank can be finished.
    static int GetUnfinishablePieceIndex();
    /// All planks, in the order they lie under the level object.
    static std::vector<Plank*> GetAllPlanks();

    JW_MESSAGE_TABLE();

    /// Scheduled 3.5 s after completion: tells the gallery and the UI (and loads the next level when
    /// there is no UI).
    void LevelEndNotifyListeners();

private:
    friend struct LevelTestAccess;
    void ActivateNextPlank();
    void CompleteLevel();
    void MoveIn();
    void MoveOut();

    std::vector<Handle<Plank>> m_AllPlanks;
    Vec3 m_PlayPosition{0.0f, 0.59f, 15.98f};
    Vec3 m_OffScreenPosition{0.0f, -18.89f, 8.22f};
    bool m_LevelCompleted = false;
    bool m_LevelInitialized = false;
    Handle<Plank> m_ActivePlank;

    static Handle<Level> s_Instance;
};
} // namespace Tollendal::Joinwright::Gameplay
