/*
 * Keeps the record of finished levels in the preferences and shows one gallery slot at a time as a
 * turning object. Start loads the record, OnLevelCompleted extends and stores it, and
 * ShowGalleryObject picks a name from it by slot index. Each shown slot is its own
 * GalleryObjectDisplay, so the old one can turn out and destroy itself while the new one turns in.
 * The static calls reach the gallery through s_Instance, which Awake sets; without it, showing,
 * closing and recording do nothing.
 */
#include "game/ObjectGallery/Gallery.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Looks/GameLooks.h"
#include "game/Progression/SaveGame.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Tollendal::Joinwright::ObjectGallery
{
using Gameplay::GameController;
using Gameplay::LevelLoader;

Handle<Gallery> Gallery::s_Instance;
Handle<GalleryPreview> GalleryPreview::s_Instance;

// ---- the record ----

std::string Gallery::GalleryUnlockData::ToJson() const
{
    // The ordered variant writes the fields in the order they are added here.
    nlohmann::ordered_json j;
    j["m_UnlockCount"] = m_UnlockCount;
    j["m_UnlockedLevels"] = m_UnlockedLevels;
    // A level name that is not valid UTF-8 is written with replacement characters, never a throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Gallery::GalleryUnlockData::FromJson(const std::string& text, GalleryUnlockData& out)
{
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line turns into false.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    // Filled separately and moved to the caller only at the end, so a bad entry halfway through
    // leaves out as it was.
    GalleryUnlockData read;
    if (auto it = j.find("m_UnlockCount"); it != j.end())
    {
        if (!it->is_array()) return false;
        for (const auto& v : *it)
        {
            // One wrong element rejects the whole record: [1, 2.5] fails, and so does [1.0], which
            // the parser reads as a floating point number.
            if (!v.is_number_integer()) return false;
            read.m_UnlockCount.push_back(v.get<int>());
        }
    }
    if (auto it = j.find("m_UnlockedLevels"); it != j.end())
    {
        if (!it->is_array()) return false;
        for (const auto& v : *it)
        {
            if (!v.is_string()) return false;
            std::string name = v.get<std::string>();
            // Each level once, in the order of first completion.
            if (std::find(read.m_UnlockedLevels.begin(), read.m_UnlockedLevels.end(), name) ==
                read.m_UnlockedLevels.end())
                read.m_UnlockedLevels.push_back(std::move(name));
        }
    }
    out = std::move(read);
    return true;
}

// ---- the gallery ----

void Gallery::Awake()
{
    s_Instance = this;
}

void Gallery::OnDestroy()
{
    // The id is 0 when Start has not run, and the engine may already be gone at shutdown; in both
    // cases there is nothing to remove.
    if (m_SceneListener && Engine::Exists()) Engine::Get().Scenes().RemoveLoadedListener(m_SceneListener);
    m_SceneListener = 0;
    // A later gallery may have taken over the instance in its own Awake, and destroying the older
    // one must not clear it.
    if (s_Instance.Get() == this) s_Instance.Reset();
}

void Gallery::Start()
{
    LoadUnlockData();
    // The levels live in the game scene, which loads after this one: pad again once it is there.
    Handle<Gallery> self(this);
    // The callback holds a handle rather than this, and checks it on each call before padding.
    m_SceneListener = Engine::Get().Scenes().AddLoadedListener(
        [self](Scene&)
        {
            if (Gallery* g = self.Get()) g->PadToLevelCount();
        });
}

Gallery* Gallery::Instance()
{
    return s_Instance.Get();
}

void Gallery::LoadUnlockData()
{
    IPreferences& prefs = Engine::Get().Preferences();
    if (prefs.HasKey(GALLERY_SAVE_KEY))
    {
        const std::string text = prefs.GetString(GALLERY_SAVE_KEY);
        GalleryUnlockData read;
        if (GalleryUnlockData::FromJson(text, read))
            m_UnlockData = std::move(read);
        else
        {
            // Keep the player's text where a later look can recover it; start from an empty record,
            // which the next completion writes over the bad entry.
            prefs.SetString(GALLERY_BACKUP_KEY, text);
            Log::Error(Cat("[Gallery] The stored \"", GALLERY_SAVE_KEY, "\" cannot be read (", text.size(),
                           " characters); it is kept under \"", GALLERY_BACKUP_KEY,
                           "\" and the gallery starts empty"));
            m_UnlockData = {};
        }
    }
    else
        m_UnlockData.m_UnlockCount.clear();
    // Comes after all the branches above, so a loaded, a reset and a new record all get their
    // zeros.
    PadToLevelCount();
    // The gallery camera stays off until ShowGalleryObject turns it on.
    if (Camera* cam = m_Camera.Get()) cam->Object().SetActive(false);
}

void Gallery::PadToLevelCount()
{
    // A negative count would become a huge size_t, so it is raised to 0 first. A record of 2
    // entries in a game of 5 levels grows to 5, and with a count of 0 it stays at 2.
    const size_t levels = size_t(std::max(0, GetTotalGalleryObjectCount()));
    if (m_UnlockData.m_UnlockCount.size() < levels) m_UnlockData.m_UnlockCount.resize(levels, 0);
}

int Gallery::GetTotalGalleryObjectCount()
{
    return LevelLoader::GetTotalLevelCount();
}

int Gallery::GetUnlockedGalleryObjectCount()
{
    const Gallery* g = s_Instance.Get();
    return g ? int(g->m_UnlockData.m_UnlockedLevels.size()) : 0;
}

// Slots fill from the front in order of completion, so with three recorded names slots 0 to 2 are
// unlocked, whichever levels those were. The index is a slot, not a level number.
bool Gallery::IsObjectUnlocked(int index)
{
    return s_Instance && index >= 0 && index < GetUnlockedGalleryObjectCount();
}

void Gallery::OnLevelCompleted(const std::string& levelName)
{
    Gallery* g = s_Instance.Get();
    if (!g) return;
    std::vector<std::string>& names = g->m_UnlockData.m_UnlockedLevels;
    // Replaying a recorded level ends here, so it neither adds a second slot nor writes the
    // preferences again.
    if (std::find(names.begin(), names.end(), levelName) != names.end()) return;
    names.push_back(levelName);
    g->PadToLevelCount();
    Engine::Get().Preferences().SetString(GALLERY_SAVE_KEY, g->m_UnlockData.ToJson());
}

void Gallery::ShowGalleryObject(int index, bool movingForward, bool playRevealEffect)
{
    Gallery* g = s_Instance.Get();
    if (!g) return;
    if (Camera* cam = g->m_Camera.Get()) cam->Object().SetActive(true);
    if (GalleryObjectDisplay* current = g->m_CurrentDisplayObject.Get())
        current->MoveOutAndDestroy(movingForward);
    // Cleared before the new display is made, so a missing or unsuitable template leaves no
    // current display instead of the one that is leaving.
    g->m_CurrentDisplayObject.Reset();
    SceneObject* object = Templates::Instantiate(kDisplayTemplate, &g->Object());
    // Stays null both when the template is missing and when it lacks the component; only in the
    // second case is there an object to destroy.
    GalleryObjectDisplay* display = object ? object->GetComponent<GalleryObjectDisplay>() : nullptr;
    if (!display)
    {
        if (object)
        {
            Log::Error(Cat("The template ", kDisplayTemplate, " has no GalleryObjectDisplay"));
            SceneObject::DestroyImmediate(object);
        }
        return;
    }
    g->m_CurrentDisplayObject = display;
    // The unlock test also checks the index range, so the access is valid; for a locked slot the
    // empty name makes the display show its lock.
    const std::string name = IsObjectUnlocked(index) ? g->m_UnlockData.m_UnlockedLevels[size_t(index)] : "";
    display->SetObjectToDisplay(name);
    display->MoveIn(movingForward, playRevealEffect);
}

void Gallery::CloseGalleryView()
{
    Gallery* g = s_Instance.Get();
    if (!g) return;
    if (Camera* cam = g->m_Camera.Get()) cam->Object().SetActive(false);
    // Removes the slot at once, without a turn. A display that was already turning out is no
    // longer held here and is destroyed by its own routine.
    if (GalleryObjectDisplay* current = g->m_CurrentDisplayObject.Get())
        SceneObject::DestroyImmediate(&current->Object());
    g->m_CurrentDisplayObject.Reset();
}

// ---- one displayed slot ----

namespace
{
bool Blank(const std::string& s)
{
    // An empty string counts as blank, since all_of is true for an empty range. The unsigned char
    // parameter matters because isspace is undefined for negative values.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}
} // namespace

// Puts either the level's object or the lock under the attach point. It does not remove what an
// earlier call put there, so it expects one call per display, as ShowGalleryObject makes.
void GalleryObjectDisplay::SetObjectToDisplay(const std::string& levelName)
{
    SceneObject* attach = m_ObjectAttachPoint.Get() ? m_ObjectAttachPoint.Get() : &Object();
    // A name without level data ends in the lock branch too, just like a blank one.
    Gameplay::LevelRecord record = Blank(levelName) ? nullptr : LevelLoader::GetPuzzleLevelData(levelName);
    SceneObject* shown = nullptr;
    if (record && record->m_PuzzleObject)
    {
        const auto& master = record->m_PuzzleObject->m_MasterObject.m_Points;
        std::shared_ptr<Mesh> mesh = MeshGenerator::BuildMesh(master, record->m_PuzzleObject->m_Scale, false);
        shown = SceneObject::Create(Cat("Object ", levelName), attach);
        shown->AddComponent<MeshFilter>()->mesh = mesh;
        auto* renderer = shown->AddComponent<MeshRenderer>();
        // A negative wood number is read as the first wood; the same value then serves the
        // fallback material below.
        const auto wood = SaveGame::EWoodUnlockType(std::max(0, SaveGame::GetCurrentWood()));
        std::shared_ptr<Material> material = GameController::GetWoodMaterial(wood);
        renderer->SetSharedMaterial(material ? material : GameLooks::WoodMaterial(int(wood)));
        // Far from the board: it must neither cast into nor take from the board's shadows.
        renderer->castShadows = false;
        renderer->receiveShadows = false;
    }
    else
    {
        shown = Templates::Instantiate(m_LockedIcon, attach);
        if (!shown) Log::Warning(Cat("[Gallery] No lock icon template \"", m_LockedIcon, "\""));
    }
    if (shown)
    {
        // Done after the object is attached and complete, because the gallery camera draws only
        // its own layer and children left on another would not appear.
        SetLayerInAllChildren(*shown, Object().Layer());
        m_Displayed = Handle<SceneObject>(shown);
    }
}

void GalleryObjectDisplay::MoveIn(bool fromRight, bool playRevealEffect)
{
    // Only one turn may run at a time, as both routines change the same transform.
    StopRoutine(m_Turn);
    if (playRevealEffect)
    {
        if (ParticleSystem* fx = m_UnlockFX.Get()) fx->Play();
        Engine::Get().Audio().PlaySound("gallery_unlock");
    }
    m_Turn = StartRoutine(_RotateIn(fromRight));
}

void GalleryObjectDisplay::MoveOutAndDestroy(bool toLeft)
{
    StopRoutine(m_Turn);
    m_Leaving = true;
    m_Turn = StartRoutine(_RotateOutAndDestroy(toLeft));
}

// Turns the display from 45 degrees on the entry side to facing forward, a share of the angle per
// frame. At 0.4 seconds and frames of 0.1 each step is 11.25 degrees.
Routine GalleryObjectDisplay::_RotateIn(bool fromRight)
{
    const float s = fromRight ? 1.0f : -1.0f;
    Transform& t = Object().GetTransform();
    t.SetLocalRotation(Math::Euler(0, 45.0f * s, 0));
    // A time of zero or less is replaced by a millisecond, which avoids dividing by zero below.
    const float duration = m_TimeToRotateIn > 0 ? m_TimeToRotateIn : 0.001f;
    float left = duration;
    while (left > 0)
    {
        const float dt = Time::DeltaTime();
        left -= dt;
        t.Rotate(Vec3(0, 1, 0), dt * s * -45.0f / duration);
        // The last frame usually overshoots: with frames of 0.15 the third step brings the turn to
        // about 50.6 degrees, so the rotation is set to its exact end.
        if (left < 0) t.SetLocalRotation(Math::Euler(0, 0, 0));
        co_await NextFrame{};
    }
}

Routine GalleryObjectDisplay::_RotateOutAndDestroy(bool toLeft)
{
    const float s = toLeft ? 1.0f : -1.0f;
    Transform& t = Object().GetTransform();
    // Starts from facing forward even if a turn in was cut short. It ends at -45 degrees for the
    // direction whose newcomer starts at +45, so both displays turn the same way.
    t.SetLocalRotation(Math::Euler(0, 0, 0));
    const float duration = m_TimeToRotateIn > 0 ? m_TimeToRotateIn : 0.001f;
    float left = duration;
    while (left > 0)
    {
        const float dt = Time::DeltaTime();
        left -= dt;
        t.Rotate(Vec3(0, 1, 0), dt * s * -45.0f / duration);
        if (left < 0) t.SetLocalRotation(Math::Euler(0, -45.0f * s, 0));
        co_await NextFrame{};
    }
    // Must stay the last statement: it destroys the object that owns this component, and t refers
    // into that object.
    SceneObject::DestroyImmediate(&Object());
}

void GalleryObjectDisplay::SetLayerInAllChildren(SceneObject& obj, int newLayer)
{
    obj.SetLayerRecursively(newLayer);
}

// ---- preview holder ----

void GalleryPreview::OnEnable()
{
    if (SceneObject* cam = m_CameraObject.Get()) cam->SetActive(false);
    // Set on enabling rather than in Awake, so the holder enabled last is the one the static calls
    // use.
    s_Instance = this;
}

void GalleryPreview::OnDestroy()
{
    if (s_Instance.Get() == this) s_Instance.Reset();
}

void GalleryPreview::ShowPreview()
{
    GalleryPreview* p = s_Instance.Get();
    if (!p) return;
    // Empties the attach point by taking the first child until none is left; this relies on
    // DestroyImmediate removing the child from its parent at once.
    if (SceneObject* attach = p->m_AttachPoint.Get())
        while (attach->ChildCount() > 0)
            SceneObject::DestroyImmediate(attach->Child(0));
    if (SceneObject* cam = p->m_CameraObject.Get()) cam->SetActive(true);
}

void GalleryPreview::HidePreview()
{
    GalleryPreview* p = s_Instance.Get();
    if (SceneObject* cam = p ? p->m_CameraObject.Get() : nullptr) cam->SetActive(false);
}

bool GalleryPreview::IsVisible()
{
    GalleryPreview* p = s_Instance.Get();
    SceneObject* cam = p ? p->m_CameraObject.Get() : nullptr;
    // Asks for the state in the hierarchy, so a camera under an inactive parent counts as hidden.
    return cam && cam->ActiveInHierarchy();
}

void ResetGalleryStatics()
{
    // Only lets go of the two instances; the objects themselves are not destroyed, and the static
    // calls act as if there were none until Awake or OnEnable sets them again.
    Gallery::s_Instance.Reset();
    GalleryPreview::s_Instance.Reset();
}
} // namespace Tollendal::Joinwright::ObjectGallery
