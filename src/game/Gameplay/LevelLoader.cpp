#include "game/Gameplay/LevelLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Templates.h"
#include "game/GameState.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Levels/UserLevels.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/ScreenSystem.h"

namespace Tollendal::Joinwright::Gameplay
{
namespace
{
Handle<LevelLoader>& InstanceHandle()
{
    static Handle<LevelLoader> instance;
    return instance;
}
LevelRecord& BoardLevelRecord()
{
    static LevelRecord board;
    return board;
}
// The board a play test (or --board-level) plays is set before the main scene is built, whose
// play-state reset must leave it; it goes with the session.
const GameStateReset kBoardLevelReset("LevelLoader board level", GameStateKind::Session,
                                      [] { BoardLevelRecord().reset(); });
} // namespace

void LevelLoader::SetBoardLevel(LevelRecord board)
{
    BoardLevelRecord() = std::move(board);
}

const LevelRecord& LevelLoader::BoardLevel()
{
    return BoardLevelRecord();
}

LevelLoader* LevelLoader::Get()
{
    return InstanceHandle().Get();
}

void LevelLoader::Awake()
{
    InstanceHandle() = Handle<LevelLoader>(this);
    for (auto& record : UserLevels::LoadShippedAndUser())
        m_AllLevels.push_back(std::move(record));
    if (m_AllLevels.empty())
        Log::Error(Cat("LevelLoader: no level records in the asset folder \"", PuzzleLevelIO::kFolder,
                       "\"; nothing can be played (check --assets)"));
}

void LevelLoader::Start()
{
    LoadNextLevel_Internal();
}

void LevelLoader::OnDestroy()
{
    if (InstanceHandle().Get() == this) InstanceHandle().Reset();
}

void LevelLoader::SetStartOrder(const std::vector<std::string>& names)
{
    m_StartLevelOrder.clear();
    for (const std::string& name : names)
    {
        LevelRecord record;
        for (const auto& r : m_AllLevels)
            if (r && r->name == name)
            {
                record = r;
                break;
            }
        if (record)
            m_StartLevelOrder.push_back(record);
        else
            Log::Warning(Cat("LevelLoader: the start order names the level \"", name,
                             "\", which is not among the level records; it is left out"));
    }
}

void LevelLoader::LoadNextLevel()
{
    LevelLoader* loader = Get();
    if (!loader) return;
    // Without a UI nobody presses the next-level button, which is what raises the level number:
    // the game scene on its own moves on to the next number itself, so the fixed start order is
    // played through (and then random levels), exactly as a player would meet them. That number
    // lives in the loader only: a designer running the game scene alone must not move a player's
    // saved progress on.
    if (!UI::ScreenSystem::GetUIRoot() && loader->m_CurrentLevelObject)
        loader->m_SceneAloneLevel = SaveGame::AddSaturated(GetLevelNumber(), 1);
    loader->StartRoutine(loader->_LoadNextLevel());
}

Routine LevelLoader::_LoadNextLevel()
{
    LoadNextLevel_Internal();
    co_return;
}

int LevelLoader::GetLevelNumber()
{
    LevelLoader* loader = Get();
    if (!loader || UI::ScreenSystem::GetUIRoot()) return SaveGame::GetCurrentLevel();
    if (!loader->m_SceneAloneLevel) loader->m_SceneAloneLevel = SaveGame::GetCurrentLevel();
    return *loader->m_SceneAloneLevel;
}

int LevelLoader::GetTotalLevelCount()
{
    LevelLoader* loader = Get();
    return loader ? int(loader->m_AllLevels.size()) : 0;
}

LevelRecord LevelLoader::GetPuzzleLevelData(const std::string& levelName)
{
    LevelLoader* loader = Get();
    if (!loader) return nullptr;
    for (const auto& r : loader->m_AllLevels)
        if (r && r->name == levelName) return r;
    return nullptr;
}

AnimationCurve LevelLoader::GetPlankAnimationCurve()
{
    LevelLoader* loader = Get();
    return loader ? loader->m_PlankAnimCurve : AnimationCurve::Linear(0, 0, 1, 0);
}

void LevelLoader::LoadNextLevel_Internal()
{
    if (SceneObject* old = m_CurrentLevelObject.Get()) SceneObject::DestroyImmediate(old);
    m_CurrentLevelObject.Reset();

    if (const LevelRecord& board = BoardLevelRecord())
    {
        m_LastPlayedLevel = board;
        LoadLevel(board);
        return;
    }
    if (const std::string wanted = UserLevels::TakePlayFirst(); !wanted.empty())
    {
        for (const auto& r : m_AllLevels)
            if (r && r->name == wanted)
            {
                m_LastPlayedLevel = r;
                LoadLevel(r);
                return;
            }
        Log::Error(Cat("LevelLoader: there is no level record \"", wanted, "\"; playing the usual level"));
    }
    const int n = GetLevelNumber();
    if (n > 0 && m_StartLevelOrder.size() >= size_t(n) && m_StartLevelOrder[size_t(n - 1)])
    {
        m_LastPlayedLevel = m_StartLevelOrder[size_t(n - 1)];
        LoadLevel(m_LastPlayedLevel);
        return;
    }
    LoadRandomLevel();
}

void LevelLoader::LoadRandomLevel()
{
    if (m_AllLevels.empty())
    {
        Log::Error("LevelLoader: there is no level record to load");
        return;
    }
    // Draw among the records other than the last one: one draw, never a repeat, and no endless
    // redraw when only one record exists (that one is then played again).
    std::vector<size_t> candidates;
    candidates.reserve(m_AllLevels.size());
    for (size_t i = 0; i < m_AllLevels.size(); ++i)
        if (m_AllLevels[i] && m_AllLevels[i] != m_LastPlayedLevel) candidates.push_back(i);
    LevelRecord picked;
    if (candidates.empty())
        picked = m_LastPlayedLevel ? m_LastPlayedLevel : m_AllLevels.front();
    else
        picked = m_AllLevels[candidates[size_t(Random::Range(0, int(candidates.size())))]];
    m_LastPlayedLevel = picked;
    LoadLevel(picked);
}

void LevelLoader::LoadLevel(const LevelRecord& levelData)
{
    SceneObject* root = Templates::Instantiate(m_BasePuzzleLevelTemplate, nullptr);
    if (!root)
    {
        Log::Error(Cat("LevelLoader: the base level template \"", m_BasePuzzleLevelTemplate,
                       "\" does not exist; level \"", levelData ? levelData->name : std::string(),
                       "\" cannot be put on stage"));
        return;
    }
    m_CurrentLevelObject = Handle<SceneObject>(root);
    // Into the loader's scene, at the template's own world placement, whichever scene is active.
    root->SetParent(&Object(), true);
    root->SetParent(nullptr, true);

    PuzzleLevel* puzzle = root->GetComponent<PuzzleLevel>();
    if (!puzzle)
    {
        Log::Error(Cat("LevelLoader: the base level template \"", m_BasePuzzleLevelTemplate,
                       "\" has no PuzzleLevel on its root"));
        return;
    }
    puzzle->SetLevelData(levelData);
}
} // namespace Tollendal::Joinwright::Gameplay
