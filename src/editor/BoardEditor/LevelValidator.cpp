/*
 * Turns the pieces and screws below this object into a checked, plain description and turns such a
 * description back into a level object. ValidateLevel guards CreateLevelSetup, which then lets
 * DescribeBoard read the transforms; DescribeBoard can also be called alone on an unfinished
 * board. BuildLevelObjectbFromLevelSetup works from the description and the templates without
 * looking at the edited board. Both directions share one convention: board positions are
 * two-dimensional, with the scene's z stored as y.
 */
#include "editor/BoardEditor/LevelValidator.h"

#include "editor/BoardEditor/EditorHandles.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/Gameplay/Plank.h"
#include "game/Levels/WoodPieces.h"

#include <cmath>

using Tollendal::Joinwright::Gameplay::Plank;

namespace
{
// Brings an angle into the range from 0 up to but not including 360: -90 becomes 270 and 725
// becomes 5. The last test is needed because a tiny negative angle such as -0.000001 rounds to
// exactly 360 when 360 is added, and must give 0.
float Normalised(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    return a >= 360.0f ? 0.0f : a;
}
} // namespace

std::vector<Plank_Editor*> LevelValidator::Pieces() const
{
    return Object().GetComponentsInChildren<Plank_Editor>();
}

std::vector<Screw_Editor*> LevelValidator::Screws() const
{
    return Object().GetComponentsInChildren<Screw_Editor>();
}

// The rules run in a fixed order and the first broken one supplies the message, so an empty board
// reports the missing piece and not its screws. The message is empty on success.
bool LevelValidator::ValidateLevel(std::string& errorMessage) const
{
    errorMessage.clear();
    const std::vector<Plank_Editor*> pieces = Pieces();
    if (pieces.empty())
    {
        errorMessage = "Level must contain at least 1 wood piece";
        return false;
    }
    // Eight screws pass and nine fail. The number is also spelled out in the message, so both must
    // change together.
    if (Screws().size() > size_t(kMaxScrews))
    {
        errorMessage = "Max 8 screws per level";
        return false;
    }
    for (Plank_Editor* piece : pieces)
        if (!piece->Object().GetComponentInChildren<Screw_Editor>())
        {
            errorMessage = "Each wood piece must contain at least 1 screw";
            return false;
        }
    return true;
}

LevelValidator::LevelSetup LevelValidator::DescribeBoard(const std::string& name) const
{
    LevelSetup setup;
    setup.m_Name = name;
    for (Plank_Editor* piece : Pieces())
    {
        PlankSetup plank;
        plank.m_WoodPieceName = piece->GetPieceName();
        const Transform& t = piece->GetTransform();
        // The height is dropped here; the builder puts each plank at 0.2 instead.
        plank.m_LocalPositionOffset = Vec2(t.LocalPosition().x, t.LocalPosition().z);
        const Vec3 e = t.LocalEulerAngles();
        plank.m_LocalRotation = Vec3(Normalised(e.x), Normalised(e.y), Normalised(e.z));
        for (Screw_Editor* screw : piece->Object().GetComponentsInChildren<Screw_Editor>())
        {
            const Vec3 p = screw->GetTransform().LocalPosition();
            plank.m_ScrewPositions.emplace_back(p.x, p.z);
        }
        setup.m_Planks.push_back(std::move(plank));
    }
    return setup;
}

// Returns null without passing on the reason; a caller that wants it calls ValidateLevel itself,
// as the save routine does.
std::shared_ptr<LevelValidator::LevelSetup> LevelValidator::CreateLevelSetup(const std::string& name) const
{
    std::string error;
    if (!ValidateLevel(error)) return nullptr;
    return std::make_shared<LevelSetup>(DescribeBoard(name));
}

// The caller receives the object and has to destroy it. A missing wood template destroys the
// half-built level first, so a null result leaves nothing behind in the scene.
SceneObject* LevelValidator::BuildLevelObjectbFromLevelSetup(const LevelSetup& levelSetup) const
{
    SceneObject* level = Templates::Instantiate(m_BaseLevelTemplate, nullptr);
    if (!level)
    {
        Log::Error(
            Cat("LevelValidator: the base level template \"", m_BaseLevelTemplate, "\" does not exist"));
        return nullptr;
    }
    level->SetName(levelSetup.m_Name);
    for (size_t i = 0; i < levelSetup.m_Planks.size(); ++i)
    {
        const PlankSetup& setup = levelSetup.m_Planks[i];
        SceneObject* plankObject = SceneObject::Create(Cat("Plank ", i + 1), nullptr);
        Plank* plank = plankObject->AddComponent<Plank>();
        plankObject->SetParent(level, false);
        Transform& pt = plankObject->GetTransform();
        pt.SetLocalScale(Vec3(1.0f));
        // Local values are set after the parenting, so they count from the level object. The y of
        // the stored offset goes back to z.
        pt.SetLocalPosition(Vec3(setup.m_LocalPositionOffset.x, 0.2f, setup.m_LocalPositionOffset.y));
        pt.SetLocalEulerAngles(setup.m_LocalRotation);

        SceneObject* wood =
            Templates::Instantiate(WoodPieces::TemplatePath(setup.m_WoodPieceName), plankObject,
                                   Templates::IfMissing::Quiet); // reported below, with the level
        if (!wood)
        {
            Log::Error(Cat("LevelValidator: piece ", i + 1, " of \"", levelSetup.m_Name,
                           "\" is the wood piece \"", setup.m_WoodPieceName,
                           "\", which has no template under \"", WoodPieces::kFolder,
                           "/\"; the level cannot be built"));
            SceneObject::DestroyImmediate(level);
            return nullptr;
        }
        wood->GetTransform().SetLocalScale(Vec3(1.0f));
        wood->GetTransform().SetLocalPose(Vec3(0.0f), Math::Identity());

        // The screws stand upright: their frame is the plank's without its roll about Z. They are
        // placed where they lay on the piece, in the plank's full frame, so a flipped piece keeps
        // its screws where the designer put them.
        SceneObject* helper = SceneObject::Create("Screw Position Helper", level);
        helper->GetTransform().SetLocalScale(pt.LocalScale());
        helper->GetTransform().SetLocalPosition(pt.LocalPosition());
        helper->GetTransform().SetLocalEulerAngles(
            Vec3(setup.m_LocalRotation.x, setup.m_LocalRotation.y, 0.0f));
        const Quat full = Math::Euler(setup.m_LocalRotation);
        const Quat noRoll = helper->GetTransform().LocalRotation();
        for (size_t j = 0; j < setup.m_ScrewPositions.size(); ++j)
        {
            const Vec2 s = setup.m_ScrewPositions[j];
            SceneObject* screw = SceneObject::Create(Cat("Screw ", j + 1), helper);
            screw->GetTransform().SetLocalScale(Vec3(1.0f));
            // The point on the board in the helper's frame: the plank's frame carried over.
            const Vec3 onBoard = Math::Inverse(noRoll) * (full * Vec3(s.x, 0.0f, s.y));
            screw->GetTransform().SetLocalPose(Vec3(onBoard.x, 0.2f, onBoard.z), Math::Identity());
            // Moved to the plank before the helper is destroyed, since it would otherwise be
            // destroyed along with its parent.
            screw->SetParent(plankObject, true);
            // The plank's list keeps the order of the description, so entry j belongs to the
            // stored position j.
            plank->m_ScrewPositions.emplace_back(&screw->GetTransform());
        }
        SceneObject::DestroyImmediate(helper);
    }
    return level;
}
