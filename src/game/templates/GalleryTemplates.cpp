// The gallery's stage and templates: the gallery object with its camera and a warm backdrop far
// from the board, the slot display ("Gallery/GalleryObjectDisplay": attach point, reveal sparkles),
// the lock shown for an empty slot ("Gallery/LockedIcon", a bevelled golden padlock made like the
// wooden pieces) and the gallery window ("UserInterface/Windows/Window_Gallery").
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/UiWidget.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Looks/GameLooks.h"
#include "game/Looks/ItemPictures.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Services/SceneComponents.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Window_Gallery.h"
#include "game/templates/TemplateKit.h"
#include "game/templates/WindowTemplates.h"

#include <cmath>

using namespace Tollendal::Joinwright::UI;
using namespace Tollendal::Joinwright::ObjectGallery;
using namespace TemplateKit;

namespace
{
const Rgba kRed = Rgba::Hex(0xE8473F);

/// Draws the shop's item pictures one per frame once the game runs (a few milliseconds each), so
/// the first opening of the shop finds them ready. Not while the black overlay fades: its frames
/// redraw the whole screen and have no time to spare.
class ItemPictureBaker : public Component
{
public:
    void Update() override
    {
        // Counts its own updates: the first 19 return here and the 20th is the first that may
        // draw.
        if (++m_Frames < 20) return; // after the start-up frames
        if (ScreenSystem::IsBlackOverlayShowing()) return;
        // One call draws at most one picture. Once it reports that none is left, the component
        // switches itself off and costs nothing more.
        if (!GameLooks::PrepareNextItemPicture()) SetEnabled(false);
    }

private:
    int m_Frames = 0;
};
// Far below the board, outside every view of the game camera.
const Vec3 kStagePosition{0, -500, 0};

// Returns one of two materials shared by all locks, gold or dark. The reference picks the static
// slot, so the first call for each kind fills it and later calls reuse it; changing the result
// would change every lock.
std::shared_ptr<Material> LockMaterial(bool dark)
{
    static std::shared_ptr<Material> gold, hole;
    auto& m = dark ? hole : gold;
    if (!m)
    {
        m = std::make_shared<Material>(dark ? "Matte" : "Metal");
        m->name = dark ? "LockKeyhole" : "LockGold";
        m->SetColor(dark ? Rgba::Hex(0x4A3524) : Rgba::Hex(0xF2B33D));
        m->SetFloat("_Glossiness", dark ? 0.1f : 0.8f);
        m->SetFloat("_Metallic", dark ? 0.0f : 0.9f);
    }
    return m;
}

// Outline of a w by h rectangle centred on c, counter-clockwise from the bottom right corner, with
// five points per corner, 20 in all. The radius must not exceed half the shorter side, or the arc
// centres would cross over. For the lock's body (3.6, 2.9, 0.45, centre z -0.9) the first arc
// centre is (1.35, -1.0) before the shift, so the first point is (1.35, -2.35).
std::vector<Vec2> RoundedRect(float w, float h, float r, Vec2 c)
{
    std::vector<Vec2> p;
    const Vec2 corners[4] = {
        {w / 2 - r, -h / 2 + r}, {w / 2 - r, h / 2 - r}, {-w / 2 + r, h / 2 - r}, {-w / 2 + r, -h / 2 + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 4; ++i)
        {
            // Each corner covers 90 degrees in steps of 22.5: corner 0 runs from -90 to 0, corner
            // 1 from 0 to 90, and so on. The straight sides come from joining one arc's end to the
            // next one's start.
            const float a = (-90.0f + 90.0f * float(k) + 22.5f * float(i)) * 3.14159265f / 180.0f;
            p.push_back(c + corners[k] + Vec2(std::cos(a), std::sin(a)) * r);
        }
    return p;
}

// One closed U-shaped outline of 30 points: up the right outer leg, over the outer half circle,
// down the left leg, then back along the inside. The bar is outer minus inner thick, 0.52 for the
// lock's 1.3 and 0.78, so inner must stay below outer.
std::vector<Vec2> Shackle(float outer, float inner, float legBottom, float legTop)
{
    std::vector<Vec2> p;
    p.push_back({outer, legBottom});
    for (int i = 0; i <= 12; ++i)
    {
        const float a = 3.14159265f * float(i) / 12.0f;
        p.push_back({outer * std::cos(a), legTop + outer * std::sin(a)});
    }
    p.push_back({-outer, legBottom});
    p.push_back({-inner, legBottom});
    // Counts down so the inner arc runs from left to right; in the outer arc's direction the
    // outline would cross itself.
    for (int i = 12; i >= 0; --i)
    {
        const float a = 3.14159265f * float(i) / 12.0f;
        p.push_back({inner * std::cos(a), legTop + inner * std::sin(a)});
    }
    p.push_back({inner, legBottom});
    return p;
}

// Starts at the slot's bottom right, goes round the circle from -60 to 240 degrees and ends at the
// bottom left. The open 60 degrees at the bottom join the slot: the arc ends at x 0.15 and -0.15,
// close to the slot's 0.16.
std::vector<Vec2> Keyhole()
{
    std::vector<Vec2> p{{0.16f, -0.75f}};
    for (int i = 0; i <= 14; ++i)
    {
        const float a = (-60.0f + 300.0f * float(i) / 14.0f) * 3.14159265f / 180.0f;
        p.push_back(Vec2(0.3f * std::cos(a), 0.3f * std::sin(a)));
    }
    p.push_back({-0.16f, -0.75f});
    return p;
}

// The mesh and material are shared, not copied, so parts of several locks can use the same ones.
// The new object belongs under the given parent and takes no part in shadows.
SceneObject* Part(const char* name, SceneObject* parent, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> m)
{
    SceneObject* o = SceneObject::Create(name, parent);
    o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(m));
    r->castShadows = false;
    r->receiveShadows = false;
    return o;
}

void BuildLockedIcon(SceneObject& root)
{
    // Board frame like the pieces: the outline in x and z, the front face towards +y.
    static std::shared_ptr<Mesh> body =
        MeshGenerator::BuildMesh(RoundedRect(3.6f, 2.9f, 0.45f, {0, -0.9f}), false);
    // The legs end at 0.2 while the body's top edge is at -0.9 + 1.45 = 0.55, so they reach 0.35
    // into the body and no gap shows.
    static std::shared_ptr<Mesh> shackle = MeshGenerator::BuildMesh(Shackle(1.3f, 0.78f, 0.2f, 1.35f), false);
    static std::shared_ptr<Mesh> keyhole = MeshGenerator::BuildMesh(Keyhole(), false);
    root.GetTransform().SetLocalScale(Vec3(1.3f));
    Part("Body", &root, body, LockMaterial(false));
    SceneObject* s = Part("Shackle", &root, shackle, LockMaterial(false));
    // In this frame y is depth: the shackle sits a little further back than the body and is 0.7
    // times as thick, while its outline keeps its size.
    s->GetTransform().SetLocalPosition({0, -0.2f, 0});
    s->GetTransform().SetLocalScale({1, 0.7f, 1});
    SceneObject* k = Part("Keyhole", &root, keyhole, LockMaterial(true));
    // Centres the keyhole's outline on the body, whose middle is at z -0.9, and moves it towards
    // the front face.
    k->GetTransform().SetLocalPosition({0, 0.2f, -0.9f});
    k->GetTransform().SetLocalScale({1, 0.4f, 1});
}

// Builds one gallery slot: the component, the point that carries the object, and the sparkle
// effect, joined through the component's handles.
void BuildDisplay(SceneObject& root)
{
    root.SetLayer(Gallery::kLayer);
    auto* display = root.AddComponent<GalleryObjectDisplay>();
    display->m_TimeToRotateIn = 0.4f;
    display->m_LockedIcon = "Gallery/LockedIcon";
    SceneObject* attach = SceneObject::Create("AttachPoint", &root);
    // The objects lie in the board frame (front face towards +y): stand them up facing the camera.
    attach->GetTransform().SetLocalRotation(Math::Euler(-90.0f, 0.0f, 0.0f));
    display->m_ObjectAttachPoint = Handle<SceneObject>(attach);

    SceneObject* fxObject = SceneObject::Create("UnlockFX", &root);
    // The camera looks along +z from the negative side, so this puts the effect's centre in front
    // of the object.
    fxObject->GetTransform().SetLocalPosition({0, 0, -1.5f});
    auto* fx = fxObject->AddComponent<ParticleSystem>();
    fx->bursts = {{0.0f, 90}, {0.25f, 50}};
    fx->duration = 0.6f;
    // Looping keeps the emitter going past its 0.6 s duration; the timed disable below is what
    // ends it.
    fx->looping = true;
    fx->emissionRate = 40;
    fx->shape = ParticleShape::Sphere;
    fx->shapeRadius = 3.2f;
    fx->speedMin = 1.0f;
    fx->speedMax = 4.5f;
    fx->lifetimeMin = 0.8f;
    fx->lifetimeMax = 1.6f;
    fx->sizeMin = 0.35f;
    fx->sizeMax = 0.8f;
    fx->sizeAtEnd = 0.2f;
    fx->gravity = {0, -2.0f, 0};
    fx->drag = 1.2f;
    fx->colorA = Rgba::Hex(0xffe27a);
    fx->colorB = Rgba::Hex(0xfff6dc);
    fx->fadeOut = 0.6f;
    fx->castShadows = false;
    fx->receiveShadows = false;
    // Works on a clone, because changing the shader and texture of the shared material would alter
    // every other system that uses it.
    auto mat = fx->SharedMaterial()->Clone();
    mat->SetShader("Particles/Additive");
    mat->SetTexture("_MainTex", ParticleSystem::SparkleTexture());
    fx->SetSharedMaterial(mat);
    // The reveal sparkles for a moment, then lets its sparks fall out.
    fxObject->AddComponent<TimedEmitterDisable>()->m_DisableTime = 1.2f;
    display->m_UnlockFX = fx;
    // Runs last, since it reaches only children that exist by now; the gallery camera draws this
    // one layer, so anything left off it would stay invisible there.
    root.SetLayerRecursively(Gallery::kLayer);
}

// A flat quad centred on its origin, facing -z, the side the camera is on. The two triangles share
// the diagonal from bottom left to top right, and the whole texture spans the quad once.
std::shared_ptr<Mesh> BackdropQuad(float w, float h)
{
    auto m = std::make_shared<Mesh>();
    m->name = "GalleryBackdrop";
    m->SetVertices({{-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}, {w / 2, -h / 2, 0}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    m->RecalculateBounds();
    return m;
}

void BuildGalleryWindow(SceneObject& root)
{
    // Stays inactive until the last line, so that the window doesn't become active before its
    // labels and buttons are in place.
    root.SetActive(false);
    auto* window = root.AddComponent<Window_Gallery>();
    root.AddComponent<UiPanel>()->SetDepth(500);
    // The gallery camera fills the screen behind the window; the window takes every touch.
    SceneObject* blocker = Obj("Blocker", &root);
    blocker->AddComponent<UiWidget>()->SetSize({4000, 4000});
    blocker->AddComponent<UiTouchBlocker>();

    SceneObject* header = Obj("Header", &root, {0, 760});
    Sprite("Shadow", header, {0, -12}, "panel_shadow", {960, 300}, Rgba(1, 1, 1, 0.7f), 1, true);
    Sprite(header, "panel", {900, 250}, kCream, 2, true);
    Label("Title", header, {0, 45}, {760, 100}, 72, kHoney, 5, "@Gallery");
    SceneObject* count = Obj("Unlocked", header, {0, -55});
    Sprite("Star", count, {-150, 0}, "star_full", {76, 76}, Rgba::White(), 5);
    UiLabel* unlocked = Label("Count", count, {40, 2}, {300, 80}, 54, kInk, 5, {}, false);
    window->m_UnlockedCountLabel = unlocked;
    RoundButton("Close", header, {430, 110}, "icon_close", window, "CloseWindow", 120, kRed);

    SceneObject* footer = Obj("Footer", &root, {0, -760});
    RoundButton("Prev", footer, {-360, 0}, "icon_arrow_left", window, "OnPrevObject", 170);
    RoundButton("Next", footer, {360, 0}, "icon_arrow_right", window, "OnNextObject", 170);
    Sprite("Back", footer, {0, 0}, "bar", {380, 120}, Rgba(0.23f, 0.16f, 0.1f, 0.55f), 3, true);
    UiLabel* current = Label("Current", footer, {0, 4}, {340, 100}, 60, Rgba::White(), 5);
    window->m_CurrentLabel = current;
    UiLabel* hint = Label("LockedHint", &root, {0, -560}, {860, 150}, 46, kInk, 5, "@LockedObject", false);
    window->m_LockedHint = hint;
    root.SetActive(true);
}
} // namespace

namespace Tollendal::Joinwright::ObjectGallery
{
void BuildGalleryStage()
{
    SceneObject* stage = SceneObject::Create("Gallery");
    stage->GetTransform().SetPosition(kStagePosition);
    stage->SetLayer(Gallery::kLayer);
    auto* gallery = stage->AddComponent<Gallery>();
    // Sits on the stage, not on the camera object, which is switched off below; there it would get
    // no updates until the gallery opened.
    stage->AddComponent<ItemPictureBaker>();

    SceneObject* cameraObject = SceneObject::Create("GalleryCamera", stage);
    cameraObject->GetTransform().SetLocalPosition({0, -0.4f, -27});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = 40;
    camera->nearClip = 1;
    camera->farClip = 80;
    camera->depth = 5;
    // A mask with just the gallery layer's bit set, so this camera leaves out the board and
    // everything else on other layers.
    camera->cullingMask = 1u << uint32_t(Gallery::kLayer);
    camera->clear = CameraClear::SolidColor;
    camera->background = Rgba::Hex(0xF3E6D3);
    gallery->m_Camera = camera;

    SceneObject* backdrop = SceneObject::Create("Backdrop", cameraObject);
    // A child of the camera, so it stays behind the view wherever the camera goes. At distance 40
    // it lies beyond the stage, 27 away, and within the far plane at 80. The 40 degree field spans
    // about 2 * 40 * tan(20) = 29 units there, well inside the 120 by 70 quad.
    backdrop->GetTransform().SetLocalPosition({0, 0, 40});
    backdrop->AddComponent<MeshFilter>()->mesh = BackdropQuad(120, 70);
    auto* r = backdrop->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(GameLooks::BackgroundMaterial());
    r->castShadows = false;
    r->receiveShadows = false;
    // Needed after the children are made: the backdrop would otherwise miss the layer that the
    // camera draws.
    stage->SetLayerRecursively(Gallery::kLayer);
    // The camera starts switched off, or it would cover the board from the start; the gallery
    // holds it through m_Camera.
    cameraObject->SetActive(false);
}
} // namespace Tollendal::Joinwright::ObjectGallery

void RegisterGalleryTemplates()
{
    Templates::Register(Gallery::kDisplayTemplate, BuildDisplay);
    // This path must match the m_LockedIcon text that BuildDisplay stores, or the slots would ask
    // for a template that isn't registered.
    Templates::Register("Gallery/LockedIcon", BuildLockedIcon);
    Templates::Register("UserInterface/Windows/Window_Gallery", BuildGalleryWindow);
}
