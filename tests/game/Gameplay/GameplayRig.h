#pragma once
// A small stage for gameplay tests: an engine with recording services, the gameplay templates, a game
// controller, level records built in code, and helpers that step frames and play a plank through.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/GameTestSupport.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/Plank.h"
#include "game/Gameplay/Screw.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Levels/PuzzleLevelData.h"
#include "game/templates/GameTemplates.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tollendal::Joinwright::Gameplay
{
struct PlankTestAccess
{
    static std::vector<Handle<Screw>>& Screws(Plank& p) { return p.m_Screws; }
    static std::vector<Vec3>& FinalPositions(Plank& p) { return p.m_ScrewFinalPositionsLocalToBoard; }
    static void SetStartRotation(Plank& p, Quat q) { p.m_StartRotation = q; }
    static void SetEndRotation(Plank& p, Quat q) { p.m_EndRotation = q; }
    static void SetStandardColor(Plank& p, Rgba c) { p.standardColor = c; }
    static Vec3 HelperPos(const Plank& p) { return p.m_HelperPos; }
    static Quat HelperRot(const Plank& p) { return p.m_HelperRot; }
    static int ChoosePivot(const Plank& p, int active) { return p.ChoosePivotScrew(active); }
};
} // namespace Tollendal::Joinwright::Gameplay

namespace GameplayRig
{
using namespace Tollendal::Joinwright::Gameplay;

inline constexpr float kDt = 1.0f / 60.0f;

/// A counter-clockwise square of half size `h` around (cx, cy).
inline std::vector<Vec2> Square(float cx, float cy, float h)
{
    return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
}

struct PieceSpec
{
    std::vector<Vec2> points;
    Vec2 offset{0, 0};
    std::vector<Vec2> screws;
};

inline std::shared_ptr<PuzzleLevelData> MakeRecord(const std::string& name,
                                                   const std::vector<PieceSpec>& pieces, float scale = 1.0f)
{
    auto record = std::make_shared<PuzzleLevelData>();
    record->name = name;
    record->m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
    record->m_PuzzleObject->m_Scale = scale;
    record->m_PuzzleObject->m_MasterObject.m_Points = Square(0, 0, 3);
    for (const PieceSpec& p : pieces)
    {
        PuzzleEditor::VectorObject piece(p.points);
        piece.m_Offset = p.offset;
        piece.m_ScrewPositions = p.screws;
        record->m_PuzzleObject->m_Pieces.push_back(piece);
    }
    return record;
}

/// n pieces side by side, piece i with screwCounts[i] screws.
inline std::shared_ptr<PuzzleLevelData> RecordWithScrews(const std::vector<int>& screwCounts)
{
    std::vector<PieceSpec> pieces;
    for (size_t i = 0; i < screwCounts.size(); ++i)
    {
        PieceSpec p;
        p.points = Square(0, 0, 1);
        p.offset = Vec2(-3.0f + 2.5f * float(i), 0.0f);
        for (int j = 0; j < screwCounts[i]; ++j)
        {
            const float a = float(j) * 6.2831853f / float(std::max(1, screwCounts[i]));
            p.screws.push_back(screwCounts[i] == 1 ? Vec2(0, 0)
                                                   : Vec2(0.6f * std::cos(a), 0.6f * std::sin(a)));
        }
        pieces.push_back(p);
    }
    return MakeRecord("TestLevel", pieces);
}

class Stage : public GameTesting::GameTest
{
protected:
    EngineTesting::RecordingEngine engine;
    SceneObject* controllerObject = nullptr;
    std::vector<std::pair<std::string, bool>> uiEvents;

    void SetUp() override
    {
        Random::Seed(1234);
        Templates::Clear();
        RegisterGameplayTemplates();
        engine.Scenes().Register("Test", [](Scene&) {});
        engine.Scenes().LoadAdditive("Test");
        GameController::s_UIEventListeners.Add([this](const std::string& n, const Value&, bool delivered)
                                               { uiEvents.emplace_back(n, delivered); });
        controllerObject = SceneObject::Create("GameController");
        controllerObject->AddComponent<GameController>();
    }

    void TearDown() override
    {
        GameController::s_UIEventListeners.Clear(); // they write into this fixture
        Level::s_IsPlayTesting = nullptr;
        Level::s_ResumeEditing = nullptr;
        Templates::Clear();
    }

    RecordingAudio& Audio() { return dynamic_cast<RecordingAudio&>(engine.Audio()); }
    RecordingHaptics& Haptics() { return dynamic_cast<RecordingHaptics&>(engine.Haptics()); }

    int CountEvents(const std::string& name) const
    {
        int n = 0;
        for (const auto& e : uiEvents)
            n += e.first == name;
        return n;
    }

    void Frames(int n, float dt = kDt)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(dt);
    }
    void Seconds(float s, float dt = kDt) { Frames(int(std::ceil(s / dt - 1e-4f)), dt); }
    /// Steps until `done` holds (true) or `maxFrames` have passed (false).
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000, float dt = kDt)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done()) return true;
            engine.Step(dt);
        }
        return done();
    }

    /// Instantiates the base level template with `record` and lets it build and start.
    SceneObject* LoadLevel(const std::shared_ptr<PuzzleLevelData>& record)
    {
        SceneObject* root = Templates::Instantiate(GameplayTemplates::kBaseLevelTemplate);
        root->GetComponent<PuzzleLevel>()->SetLevelData(record);
        engine.Step(kDt);
        return root;
    }

    static Plank* PlankOfPiece(int pieceIndex)
    {
        for (Plank* p : Level::GetAllPlanks())
            if (p->m_PieceIndex == pieceIndex) return p;
        return nullptr;
    }

    /// Drops the active outline's piece and waits until its plank is the active plank with every
    /// screw in its hole.
    Plank* DropActivePiece()
    {
        const int piece = Level::GetActiveOutlinePieceIndex();
        Plank* plank = PlankOfPiece(piece);
        if (!plank || !plank->OnShapeDropped(piece)) return nullptr;
        const bool ready = StepUntil([&] { return Level::GetActivePlank() == plank; });
        Seconds(0.3f); // the last screw's drop-in
        return ready ? plank : nullptr;
    }

    /// Holds the screw button at `rating` until the active plank is handed over.
    void ScrewActiveIn(Screw::ESCREWPRECISION rating)
    {
        for (int i = 0; i < 2000 && Level::GetActivePlank(); ++i)
        {
            Level::ScrewActivePlank(rating);
            engine.Step(kDt);
        }
    }
};
} // namespace GameplayRig
