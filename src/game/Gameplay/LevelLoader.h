#pragma once
// Decides which level is played and puts it on the stage: the fixed start order for the first levels,
// then a random record, never the same one twice in a row. The old level object is destroyed at
// once, before the next one is instantiated.
#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/Levels/PuzzleLevelData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tollendal::Joinwright::Gameplay
{
/// Records are shared and compared by identity (the same record object), never by content.
using LevelRecord = std::shared_ptr<PuzzleLevelData>;

class LevelLoader : public Component
{
public:
    /// Curve of the short sink of a finished plank (time 0-1).
    AnimationCurve m_PlankAnimCurve;
    /// Asset path of the base level template (root carries PuzzleLevel and Level).
    std::string m_BasePuzzleLevelTemplate = "PuzzleLevel";
    /// Entry k - 1 is played as level number k.
    std::vector<LevelRecord> m_StartLevelOrder;
    /// Every level record of the game, in the order the asset folder lists them.
    std::vector<LevelRecord> m_AllLevels;

    /// Loads every record of "PuzzleLevels" and becomes the loader of the running game.
    void Awake() override;
    /// Puts the first level on stage.
    void Start() override;
    void OnDestroy() override;

    /// Replaces the level on stage by the next one, at once (the new level exists on return).
    /// Without a loader: nothing. When the game scene runs without a UI, the loader's own level
    /// number is raised first (the main screen's next-level button raises the saved one otherwise).
    static void LoadNextLevel();
    /// The number of the level being played: the saved level number, except when the game scene
    /// runs without a UI, where the loader counts on its own from the saved number and never writes
    /// it back. -1 without a save game (and no number of its own).
    static int GetLevelNumber();
    /// Number of records in m_AllLevels; 0 without a loader.
    static int GetTotalLevelCount();
    /// First record whose name equals `levelName`; none if no record matches or no loader exists.
    static LevelRecord GetPuzzleLevelData(const std::string& levelName);
    /// m_PlankAnimCurve; without a loader a curve that is 0 everywhere.
    static AnimationCurve GetPlankAnimationCurve();

    /// A board of the board level editor that the loader plays instead of the level records (the
    /// board of a play test, or --board-level NAME); none: the records as usual. Game-wide state:
    /// cleared by ClearBoardLevel (the editor does it when a play test ends).
    static void SetBoardLevel(LevelRecord board);
    static const LevelRecord& BoardLevel();
    static void ClearBoardLevel() { SetBoardLevel(nullptr); }
    /// The loader of the running game scene, or nullptr.
    static LevelLoader* Get();
    /// Root of the level instance on stage (nullptr when none).
    SceneObject* CurrentLevelObject() const { return m_CurrentLevelObject.Get(); }
    /// The record loaded last.
    const LevelRecord& LastPlayedLevel() const { return m_LastPlayedLevel; }
    /// Fills m_StartLevelOrder from record names (the designers' order); unknown names are
    /// reported and skipped.
    void SetStartOrder(const std::vector<std::string>& names);

private:
    void LoadNextLevel_Internal();
    void LoadRandomLevel();
    void LoadLevel(const LevelRecord& levelData);
    Routine _LoadNextLevel();

    LevelRecord m_LastPlayedLevel;
    Handle<SceneObject> m_CurrentLevelObject;
    /// The level number of the game scene alone (none until first asked).
    std::optional<int> m_SceneAloneLevel;
};
} // namespace Tollendal::Joinwright::Gameplay
