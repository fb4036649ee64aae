#pragma once
// The gallery of finished objects: one slot per level of the game, filled in the order levels are
// first completed. The gallery owns the unlock record (the preference entry "GalleryUnlocks", compact
// JSON), and shows one slot at a time in front of its own camera, on its own layer: a finished slot
// as the level's whole object in the current wood finish, an empty slot as a lock. The gallery
// window pages through the slots.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>
#include <vector>

class Camera;
class ParticleSystem;

/// Per-object display settings (kept with the gallery; the display builds objects from the level
/// records instead and does not read it).
struct GalleryObjectRegistry
{
    struct GalleryObjectSetup
    {
        std::string m_ObjectTemplate;
        Vec3 m_PreviewOffset{0};
        Vec3 m_PreviewRotation{0};
        Vec2 m_FillMinMax{0, 1};
        float m_Scale = 1;
    };
    std::string m_LockedIcon;
    std::vector<GalleryObjectSetup> m_ObjectSetups;
};

namespace Tollendal::Joinwright::ObjectGallery
{
class GalleryObjectDisplay;
void ResetGalleryStatics();

class Gallery : public Component
{
public:
    static constexpr const char* GALLERY_SAVE_KEY = "GalleryUnlocks";
    /// Where an unreadable "GalleryUnlocks" text is kept, so a bad entry never costs the record.
    static constexpr const char* GALLERY_BACKUP_KEY = "GalleryUnlocks_Unreadable";
    static constexpr const char* kDisplayTemplate = "Gallery/GalleryObjectDisplay";
    /// The layer the displayed slot is drawn on (the gallery camera draws only this layer).
    static constexpr int kLayer = 8;

    struct GalleryUnlockData
    {
        std::vector<int> m_UnlockCount;
        std::vector<std::string> m_UnlockedLevels;

        /// The compact JSON form: {"m_UnlockCount":[…],"m_UnlockedLevels":[…]}, no white space.
        std::string ToJson() const;
        /// Reads that form (a missing field stays empty). False for text that is not such a record;
        /// `out` is then untouched.
        static bool FromJson(const std::string& text, GalleryUnlockData& out);
    };

    GalleryObjectRegistry m_ObjectRegistry;
    GalleryUnlockData m_UnlockData;
    Handle<GalleryObjectDisplay> m_CurrentDisplayObject;
    Handle<Camera> m_Camera;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static Gallery* Instance();

    /// Number of levels in the game (0 without a level loader).
    static int GetTotalGalleryObjectCount();
    /// Names in the record; 0 without a gallery.
    static int GetUnlockedGalleryObjectCount();
    static bool IsObjectUnlocked(int index);
    /// Records a completed level once and writes the record (not flushed).
    static void OnLevelCompleted(const std::string& levelName);
    /// Shows slot `index`, turning the shown one out and the new one in.
    static void ShowGalleryObject(int index, bool movingForward, bool playRevealEffect);
    /// Hides the gallery: camera off, the shown slot removed.
    static void CloseGalleryView();

    /// Reads the record from the preference store, pads it to the level count, hides the camera.
    void LoadUnlockData();
    /// Appends zeros to m_UnlockCount until it has an entry per level (a longer list stays).
    void PadToLevelCount();

private:
    friend void ResetGalleryStatics();
    static Handle<Gallery> s_Instance;
    int m_SceneListener = 0;
};

class GalleryObjectDisplay : public Component
{
public:
    /// Seconds of the turn-in and of the turn-out (above 0).
    float m_TimeToRotateIn = 0.4f;
    /// Parent of the displayed object.
    Handle<SceneObject> m_ObjectAttachPoint;
    /// Template path of the lock shown for a slot that is not unlocked.
    std::string m_LockedIcon = "Gallery/LockedIcon";
    Handle<ParticleSystem> m_UnlockFX;

    void SetObjectToDisplay(const std::string& levelName);
    void MoveIn(bool fromRight, bool playRevealEffect);
    void MoveOutAndDestroy(bool toLeft);
    /// Whether it is turning away (it removes itself at the end).
    bool IsLeaving() const { return m_Leaving; }
    /// The object put on the attach point (the level's object or the lock).
    SceneObject* DisplayedObject() const { return m_Displayed.Get(); }

    static void SetLayerInAllChildren(SceneObject& obj, int newLayer);

private:
    Routine _RotateIn(bool fromRight);
    Routine _RotateOutAndDestroy(bool toLeft);
    RoutineRef m_Turn;
    Handle<SceneObject> m_Displayed;
    bool m_Leaving = false;
};

/// A separate preview camera holder (nothing in the game's flow uses it).
class GalleryPreview : public Component
{
public:
    Handle<SceneObject> m_CameraObject;
    Handle<SceneObject> m_AttachPoint;

    void OnEnable() override;
    void OnDestroy() override;
    static void ShowPreview();
    static void HidePreview();
    static bool IsVisible();

private:
    friend void ResetGalleryStatics();
    static Handle<GalleryPreview> s_Instance;
};

/// The gallery's stage: the gallery object far from the board with its camera (drawing only the
/// gallery layer over the whole screen, a warm backdrop behind the object). Called by the main scene.
void BuildGalleryStage();
/// Clears the gallery's game-wide state (the instances).
void ResetGalleryStatics();
} // namespace Tollendal::Joinwright::ObjectGallery
