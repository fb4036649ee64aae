/*
 * Runs one puzzle from its first outline to its end animation. StartLevel collects the planks and
 * shows one outline; each time the active plank is screwed in, ScrewActivePlank releases it and
 * shows another. Update counts finished planks and calls CompleteLevel once, which moves the
 * pieces into the end animation and schedules the notification that may load the next level. The
 * static methods act on s_Instance, set in Awake, and most return a neutral value when no level
 * exists.
 */
#include "game/Gameplay/Level.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameAnalytics.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/LevelEndAnimation.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/Plank.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/UiEvents.h"

#include <string>

namespace Tollendal::Joinwright::Gameplay
{
using UI::ScreenSystem;

Handle<Level> Level::s_Instance;
std::function<bool()> Level::s_IsPlayTesting;
std::function<void(float)> Level::s_ResumeEditing;

void Level::Awake()
{
    s_Instance = this;
    if (SceneObject* reference = m_Reference.Get()) reference->SetActive(false);
}

void Level::OnDestroy()
{
    if (s_Instance.Get() == this) s_Instance.Reset();
}

Level* Level::Instance()
{
    return s_Instance.Get();
}

std::string Level::LevelName() const
{
    PuzzleLevel* puzzle = m_PuzzleLevel.Get();
    return puzzle ? puzzle->GetLevelName() : std::string();
}

std::string Level::CurrentLevelName()
{
    Level* level = Instance();
    return level ? level->LevelName() : std::string();
}

// The planks must already be children of this object, since the list is gathered only here. It has
// to be filled before ActivateNextPlank and SetWoodMaterials, which both walk it.
void Level::StartLevel()
{
    m_LevelInitialized = true;
    m_AllPlanks.clear();
    for (Plank* p : Object().GetComponentsInChildren<Plank>())
        m_AllPlanks.emplace_back(p);
    m_LevelCompleted = false;
    ActivateNextPlank();
    // Both tweens are switched off before the board is placed, so neither can move it away from
    // its off-screen position.
    if (TweenPosition* in = m_MoveInTween.Get()) in->SetEnabled(false);
    if (TweenPosition* out = m_MoveOutTween.Get()) out->SetEnabled(false);
    GetTransform().SetLocalPosition(m_OffScreenPosition);
    SetWoodMaterials();
    GameController::SendUIEvent(UiEvents::kOnNewLevelLoaded);
    // With a UI root the board waits off screen until MoveGameboardIn is called from elsewhere.
    if (!ScreenSystem::GetUIRoot()) MoveGameboardIn();
}

// Chooses at random among planks whose outline has not been shown yet, so no plank is chosen
// twice. Once all have been shown, the call does nothing.
void Level::ActivateNextPlank()
{
    std::vector<Plank*> waiting;
    for (const auto& h : m_AllPlanks)
        if (Plank* p = h.Get(); p && !p->OutlineActivated()) waiting.push_back(p);
    if (waiting.empty()) return;
    waiting[size_t(Random::Range(0, int(waiting.size())))]->ActivateOutline();
}

void Level::MoveIn()
{
    Engine::Get().Audio().PlaySound("whoosh");
    // The opposite tween is stopped first; otherwise both could drive the same position when a
    // move out is interrupted.
    if (TweenPosition* out = m_MoveOutTween.Get()) out->SetEnabled(false);
    GetTransform().SetLocalPosition(m_OffScreenPosition);
    TweenPosition* in = m_MoveInTween.Get();
    // Without a tween the board jumps straight to its end position, so the move still takes
    // effect.
    if (!in)
    {
        GetTransform().SetLocalPosition(m_PlayPosition);
        return;
    }
    in->SetEnabled(true);
    in->worldSpace = false;
    // The end points are written on every call and before the tween is rewound, so playback starts
    // from these values.
    in->from = m_OffScreenPosition;
    in->to = m_PlayPosition;
    in->ResetToBeginning();
    in->PlayForward();
}

void Level::MoveOut()
{
    Engine::Get().Audio().PlaySound("whoosh");
    if (TweenPosition* in = m_MoveInTween.Get()) in->SetEnabled(false);
    GetTransform().SetLocalPosition(m_PlayPosition);
    TweenPosition* out = m_MoveOutTween.Get();
    if (!out)
    {
        GetTransform().SetLocalPosition(m_OffScreenPosition);
        return;
    }
    out->SetEnabled(true);
    out->worldSpace = false;
    out->from = m_PlayPosition;
    out->to = m_OffScreenPosition;
    out->ResetToBeginning();
    out->PlayForward();
}

void Level::MoveGameboardIn()
{
    if (Level* l = s_Instance.Get()) l->MoveIn();
}

void Level::MoveGameboardOut()
{
    if (Level* l = s_Instance.Get()) l->MoveOut();
}

// Averages over the whole list: four planks at 1, 1, 0.5 and 0 give 2.5 / 4 = 0.625. A plank that
// no longer exists adds nothing but still counts in the divisor, so the result does not jump up
// when one disappears.
float Level::GetTotalLevelProgress()
{
    const Level* l = s_Instance.Get();
    if (!l || !l->m_LevelInitialized || l->m_AllPlanks.empty()) return 0.0f;
    float sum = 0.0f;
    for (const auto& h : l->m_AllPlanks)
        if (const Plank* p = h.Get()) sum += p->GetOverallProgressValue();
    return Math::Clamp01(sum / float(l->m_AllPlanks.size()));
}

Vec3 Level::GetPieceMeshOffset(int pieceIndex)
{
    const Level* l = s_Instance.Get();
    // The level and its puzzle data must both be there; callers get a zero offset until StartLevel
    // has run.
    if (!l || !l->m_LevelInitialized || !l->m_PuzzleLevel) return Vec3(0.0f);
    return l->m_PuzzleLevel->GetPieceOffset(pieceIndex);
}

std::shared_ptr<Texture2D> Level::GetPiecePreviewTexture(int pieceIndex)
{
    const Level* l = s_Instance.Get();
    if (!l || !l->m_LevelInitialized || !l->m_PuzzleLevel) return nullptr;
    return l->m_PuzzleLevel->GetPreviewImageForPiece(pieceIndex);
}

std::shared_ptr<Mesh> Level::GetWoodPieceMesh(int pieceIndex)
{
    const Level* l = s_Instance.Get();
    if (!l || !l->m_LevelInitialized || !l->m_PuzzleLevel) return nullptr;
    return l->m_PuzzleLevel->GetPieceMesh(pieceIndex);
}

int Level::GetPieceCount()
{
    const Level* l = s_Instance.Get();
    return l ? int(l->m_AllPlanks.size()) : 0;
}

void Level::SetScrewHeadMesh()
{
    const Level* l = s_Instance.Get();
    if (!l) return;
    for (const auto& h : l->m_AllPlanks)
        if (Plank* p = h.Get()) p->UpdateScrewHeads();
}

void Level::SetWoodMaterials()
{
    // Goes through s_Instance even when StartLevel calls it, so it relies on Awake having run.
    const Level* l = s_Instance.Get();
    if (!l) return;
    for (const auto& h : l->m_AllPlanks)
        if (Plank* p = h.Get()) p->UpdateWoodMaterial();
}

bool Level::HasLevelBeenCompleted()
{
    const Level* l = s_Instance.Get();
    return l && l->m_LevelCompleted;
}

// Picks a plank at random on each call, so a caller needing a steady position must keep the
// result.
Vec3 Level::GetTutorialScrewPosition()
{
    const Level* l = s_Instance.Get();
    if (!l || l->m_AllPlanks.empty()) return Vec3(0.0f);
    const Plank* p = l->m_AllPlanks[size_t(Random::Range(0, int(l->m_AllPlanks.size())))].Get();
    return p ? p->GetTutorialScrewPosition() : Vec3(0.0f);
}

void Level::SetActivePlank(Plank* plank)
{
    if (Level* l = s_Instance.Get()) l->m_ActivePlank = plank;
}

Plank* Level::GetActivePlank()
{
    const Level* l = s_Instance.Get();
    return l ? l->m_ActivePlank.Get() : nullptr;
}

// An outline counts as active from the moment it is shown until its plank is placed.
std::vector<ChalkOutline*> Level::GetActiveOutlines()
{
    std::vector<ChalkOutline*> outlines;
    const Level* l = s_Instance.Get();
    if (!l) return outlines;
    for (const auto& h : l->m_AllPlanks)
        if (const Plank* p = h.Get(); p && p->OutlineActivated() && !p->IsPlaced())
            outlines.push_back(p->GetOutline());
    return outlines;
}

// Gives the first match in list order, or -1 when no outline is waiting for its piece.
int Level::GetActiveOutlinePieceIndex()
{
    const Level* l = s_Instance.Get();
    if (!l) return -1;
    for (const auto& h : l->m_AllPlanks)
        if (const Plank* p = h.Get(); p && p->OutlineActivated() && !p->IsPlaced() && p->GetOutline())
            return p->m_PieceIndex;
    return -1;
}

// Reports the first plank that is unfinished and can no longer finish; -1 means none is stuck.
int Level::GetUnfinishablePieceIndex()
{
    const Level* l = s_Instance.Get();
    if (!l || !l->m_LevelInitialized) return -1;
    for (const auto& h : l->m_AllPlanks)
        if (const Plank* p = h.Get(); p && !p->IsFinished() && !p->CanEverFinish()) return p->m_PieceIndex;
    return -1;
}

std::vector<Plank*> Level::GetAllPlanks()
{
    std::vector<Plank*> planks;
    if (const Level* l = s_Instance.Get())
        for (const auto& h : l->m_AllPlanks)
            if (Plank* p = h.Get()) planks.push_back(p);
    return planks;
}

// Meant to be called repeatedly while a screw is driven: each call below full progress advances
// the plank once and renews the vibration. A later call at full progress hands the plank over.
void Level::ScrewActivePlank(Screw::ESCREWPRECISION screwPrecision)
{
    Level* l = s_Instance.Get();
    if (!l) return;
    Plank* plank = l->m_ActivePlank.Get();
    if (!plank) return;
    const float p = plank->GetOverallProgressValue();
    if (p >= 1.0f)
    {
        // Every screw is in. The plank reports its finished piece ("OnPieceCompleted") in its own step
        // of this frame or the next; it is handed over only after that, so a level's events read in
        // the order a player sees them: the piece is done, then the next outline comes.
        if (!plank->IsFinished()) return;
        // The event goes out while this plank is still the active one; only then is it released
        // and the next outline shown.
        GameController::SendUIEvent(UiEvents::kPlankScrewedIn, Value(static_cast<Component*>(plank)));
        l->m_ActivePlank.Reset();
        l->ActivateNextPlank();
        return;
    }
    // Vibration grows weaker but sharper as the plank nears completion: at p = 0 it is 1.0 and
    // 0.6, at p = 0.5 it is 0.6 and 0.8.
    const float intensity = Math::Clamp(1.0f - 0.8f * p, 0.2f, 1.0f);
    const float sharpness = Math::Clamp(0.6f + 0.4f * p, 0.6f, 1.0f);
    Engine::Get().Haptics().PlayContinuous(intensity, sharpness, 1.25f, HapticImpact::Medium, l);
    plank->Screw(screwPrecision);
}

void Level::StopScrewing()
{
    Engine::Get().Haptics().StopContinuous();
}

void Level::Update()
{
    if (!m_LevelInitialized || m_LevelCompleted) return;
    size_t finished = 0;
    for (const auto& h : m_AllPlanks)
        if (const Plank* p = h.Get(); p && p->IsFinished()) ++finished;
    // Releasing F3 completes the level with planks still open. A level without planks passes this
    // test at once, as 0 < 0 is false.
    if (finished < m_AllPlanks.size() && !Input::GetKeyUp(Key::F3)) return;
    CompleteLevel();
}

void Level::CompleteLevel()
{
    // Set before anything else, because Update tests it and would otherwise start the completion
    // again in the next frame.
    m_LevelCompleted = true;
    // A play test ends here: no analytics event, end animation, gallery entry or completion event
    // follows, and control goes back through s_ResumeEditing if that hook is set.
    if (s_IsPlayTesting && s_IsPlayTesting())
    {
        MoveGameboardOut();
        if (s_ResumeEditing) s_ResumeEditing(2.0f);
        return;
    }
    GameAnalytics::LogEvent(GameAnalytics::GameAnalyticsEvent::LevelCompleted,
                            {"Level", std::to_string(LevelLoader::GetLevelNumber())});

    SceneObject* endObject = SceneObject::Create("Level End Animation", &Object());
    for (const auto& h : m_AllPlanks)
    {
        Plank* p = h.Get();
        if (!p) continue;
        if (MeshRenderer* r = p->m_Renderer.Get())
        {
            // A forced completion shows the pieces not yet dropped as well.
            r->SetEnabled(true);
            // The renderer must leave the plank before the plank is deactivated below, or it would
            // be hidden along with it.
            r->Object().SetParent(endObject, true);
        }
        p->Object().SetActive(false);
    }
    LevelEndAnimation* anim = endObject->AddComponent<LevelEndAnimation>();
    // The master mesh is handed over before the animation starts.
    if (PuzzleLevel* puzzle = m_PuzzleLevel.Get()) anim->SetMasterMesh(puzzle->GetMasterMesh());
    anim->StartLevelEndAnimation();
    // The method is named by string, so renaming it means changing this text and the entry in
    // Messages together. The delay is 3.5 seconds from the start of the end animation.
    Invoke("LevelEndNotifyListeners", 3.5f);
}

void Level::LevelEndNotifyListeners()
{
    // Read up front, and the gallery is told before the UI event goes out, so UI handlers run
    // after the gallery has handled the completion.
    const std::string levelName = LevelName();
    ObjectGallery::Gallery::OnLevelCompleted(levelName);
    GameController::SendUIEvent(UiEvents::kOnLevelCompleted);
    // Without a user interface the game goes straight on; this board may be gone on return.
    if (!ScreenSystem::GetUIRoot()) LevelLoader::LoadNextLevel();
}

const MessageTable& Level::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Level, LevelEndNotifyListeners),
    });
    return table;
}
namespace
{
// Session state, so building the main scene during a play test keeps the hooks. CompleteLevel
// checks each for null, which makes the cleared state mean normal play.
const GameStateReset kEditorHooksReset("Level editor hooks", GameStateKind::Session,
                                       []
                                       {
                                           Level::s_IsPlayTesting = nullptr;
                                           Level::s_ResumeEditing = nullptr;
                                       });
} // namespace

} // namespace Tollendal::Joinwright::Gameplay
