/*
 * Turns panel input into state that the widgets show and events that listeners act on. A save
 * passes the name check, then the overwrite question if the record exists, and only then reaches
 * the save listeners. The chooser collects picture paths, decodes them in the update after it was
 * opened, and hands on the chosen texture after closing itself. Picking and the turntable run once
 * per frame and compare the pointer with what the last frame left behind. The listener lists
 * looped over here are copied first, so a listener may change them.
 */
#include "editor/PuzzleEditor/PanelComponents.h"

#include "editor/EditorUi/EditorUi.h"
#include "editor/PuzzleEditor/PictureOutline.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/Levels/UserLevels.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Tollendal::Joinwright::Editor
{
// ---------------------------------------------------------------- save dialog

void SaveNameDialog::Start()
{
    m_InputField = GenerateNewLevelName();
}

std::string SaveNameDialog::GenerateNewLevelName() const
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = m_NamePrefix.empty() ? std::string() : m_NamePrefix + " ";
    for (int i = 0; i < 10; ++i)
        name += kLetters[Random::Range(0, 26)];
    return name;
}

// The loop walks whole UTF-8 sequences, so the limit of 64 counts code points, not bytes: 64
// two-byte letters take 128 bytes and still pass. A name that meets these rules must also satisfy
// the record name check, which has the last word.
bool SaveNameDialog::IsValidLevelName(const std::string& name, std::string& error)
{
    if (name.empty())
    {
        error = "Type a name for the level";
        return false;
    }
    size_t chars = 0;
    for (size_t i = 0; i < name.size();)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 matches no case, gets 0 and is refused.
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > name.size())
        {
            error = "The name is not valid UTF-8 text";
            return false;
        }
        // Continuation bytes have the top bits 10, hence the 2 after the shift. The length test
        // above keeps this loop from reading past the end of the name.
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(name[i + size_t(k)]) >> 6) != 2)
            {
                error = "The name is not valid UTF-8 text";
                return false;
            }
        if (c < 0x20 || c == 0x7F)
        {
            error = "The name may only hold printable characters";
            return false;
        }
        if (c == '/' || c == '\\' || c == ':')
        {
            error = "The name may not contain '/', '\\' or ':' (it becomes a file name)";
            return false;
        }
        i += size_t(len);
        ++chars;
    }
    if (chars > 64)
    {
        error = Cat("The name is ", chars, " characters long; at most 64 are allowed");
        return false;
    }
    if (name.find("..") != std::string::npos)
    {
        error = "The name may not contain \"..\"";
        return false;
    }
    if (name[0] == '.')
    {
        error = "The name may not start with a dot (the file would be hidden)";
        return false;
    }
    if (name.front() == ' ' || name.back() == ' ')
    {
        error = "The name may not start or end with a space";
        return false;
    }
    return PuzzleLevelIO::IsValidRecordName(name, error);
}

bool SaveNameDialog::LevelWithNameExistsAlready(const std::string& levelName) const
{
    return UserLevels::Exists(levelName);
}

void SaveNameDialog::RaiseSave()
{
    for (const auto& f : std::vector(m_OnSaveAs))
        f(m_InputField);
}

void SaveNameDialog::OnSave()
{
    std::string error;
    if (!IsValidLevelName(m_InputField, error))
    {
        m_Message = error;
        return;
    }
    // Cleared before the event is raised, so that a listener can leave the reason for a failed
    // save here.
    m_Message.clear();
    if (LevelWithNameExistsAlready(m_InputField))
    {
        m_OverwriteDialog = true;
        return;
    }
    RaiseSave();
}

void SaveNameDialog::OnCancel()
{
    m_OverwriteDialog = false;
    m_Message.clear();
    Raise(m_OnCancelSave);
}

// The name is checked again because the input field is open to change while the overwrite panel is
// shown.
void SaveNameDialog::OnConfirmOverwrite()
{
    m_OverwriteDialog = false;
    std::string error;
    if (!IsValidLevelName(m_InputField, error))
    {
        m_Message = error;
        return;
    }
    RaiseSave();
}

void SaveNameDialog::OnCancelOverwrite()
{
    m_OverwriteDialog = false;
}

// ---------------------------------------------------------------- picture chooser

void ImageSelectionButton::OnButtonClicked() const
{
    // The copied list also keeps the running callback alive: choosing a picture closes the dialog,
    // which clears the button list and destroys this button if it is stored there.
    for (const auto& f : std::vector(onSpriteSelected))
        f(*this);
}

// Asset pictures come first, then the user's own. Errors in the user folder are not thrown: a
// missing folder adds nothing, and a failure while listing ends the loop with the files found so
// far.
std::vector<std::string> SelectImageDialog::GetAtPath(const std::string& path)
{
    std::vector<std::string> out;
    for (const AssetFile& f : Assets::ListFolder(path, ".png"))
        out.push_back(f.path);
    const std::string user = UserLevels::PictureFolder();
    std::error_code ec;
    if (!user.empty() && fs::is_directory(user, ec))
    {
        std::vector<std::string> mine;
        for (fs::directory_iterator it(user, ec), end; !ec && it != end; it.increment(ec))
        {
            std::string ext = it->path().extension().string();
            // Lower case makes ".PNG" match as well; the unsigned char parameter matters because
            // tolower is undefined for negative values.
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (ext == ".png") mine.push_back(it->path().string());
        }
        // Directory iteration has no specified order, so sorting keeps the list stable between
        // openings.
        std::sort(mine.begin(), mine.end());
        out.insert(out.end(), mine.begin(), mine.end());
    }
    return out;
}

void SelectImageDialog::Open()
{
    m_DialogPanel = true;
    m_BuildPending = true; // built in the next frame
}

void SelectImageDialog::Close()
{
    m_DialogPanel = false;
    m_Buttons.clear();
}

void SelectImageDialog::OfferPicture(const std::string& path)
{
    // Removing an earlier entry first moves a picture that is dropped again to the front instead
    // of listing it twice.
    std::erase(m_Offered, path);
    m_Offered.insert(m_Offered.begin(), path);
    Open();
}

void SelectImageDialog::Update()
{
    if (!m_BuildPending) return;
    m_BuildPending = false;
    CreateImageButtons();
}

void SelectImageDialog::CreateImageButtons()
{
    m_Buttons.clear();
    std::vector<std::string> paths = m_Offered;
    // Duplicates are found by comparing path strings exactly, so an offered picture that is also
    // in a folder keeps its place at the front.
    for (const std::string& p : GetAtPath("Prototyping/Images"))
        if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    // The callbacks hold a handle instead of a plain pointer and test it before use, since a
    // copied button can outlive the dialog.
    Handle<SelectImageDialog> self(this);
    for (const std::string& p : paths)
    {
        ImageSelectionButton b;
        b.m_Path = p;
        b.m_Name = fs::path(p).filename().string();
        std::string error;
        b.SetPreviewTexture(PictureOutline::LoadPicture(p, error));
        b.m_Problem = error;
        if (!error.empty()) Log::Warning(Cat("[PuzzleEditor] ", error));
        b.onSpriteSelected.push_back(
            [self](const ImageSelectionButton& chosen)
            {
                if (SelectImageDialog* d = self.Get()) d->OnSpriteSelected(chosen);
            });
        m_Buttons.push_back(std::move(b));
    }
}

void SelectImageDialog::OnSpriteSelected(const ImageSelectionButton& chosen)
{
    if (!chosen.m_Sprite) return; // a picture that cannot be read stays listed with its reason
    // Sprite and name are copied before Close(), which clears the buttons; the reference to the
    // chosen one may point into that list.
    const std::shared_ptr<Texture2D> sprite = chosen.m_Sprite;
    const std::string name = chosen.m_Name;
    Close();
    for (const auto& f : std::vector(m_OnPictureChosen))
        f(sprite, name);
}

// ---------------------------------------------------------------- piece picker

void PickObjectInRenderTexture::Update()
{
    const InputState& in = Engine::Get().Input();
    Pick(in.PointerPosition(), in.GetMouseButtonDown(0));
}

// At most one object is hovered at a time. Moving straight from one object to another raises
// unhovered for the old one before hovered for the new one; a blocked pointer or one outside the
// panel counts as hitting nothing.
void PickObjectInRenderTexture::Pick(Vec2 pointer, bool pressed)
{
    SceneObject* hit = nullptr;
    const Camera* cam = m_RenderCamera.Get();
    const Rect& r = m_SelectionPanel;
    if (cam && !m_PointerBlocked && r.width > 0 && r.height > 0 && r.Contains(pointer))
    {
        // (u, v) across the panel, then the camera's pixel of it.
        const float u = (pointer.x - r.x) / r.width, v = (pointer.y - r.y) / r.height;
        const Rect px = cam->PixelRect();
        // The panel and the camera's pixel rectangle may differ in size: a pointer 100 pixels into
        // a panel 400 wide gives u = 0.25, which is pixel 200 of a camera rectangle 800 wide
        // starting at 0.
        if (auto h = Physics::Raycast(cam->ScreenPointToRay({px.x + u * px.width, px.y + v * px.height})))
            hit = h->Object();
    }
    if (hit)
    {
        if (hit != m_HoveredObject.Get())
        {
            if (SceneObject* old = m_HoveredObject.Get())
                for (const auto& f : std::vector(m_OnObjectUnhovered))
                    f(old);
            m_HoveredObject = Handle<SceneObject>(hit);
            for (const auto& f : std::vector(m_OnObjectHovered))
                f(hit);
        }
        // Outside the change test, so a press selects an object that was already hovered as well
        // as one hit just now, whose hover listeners have then already run.
        if (pressed)
            for (const auto& f : std::vector(m_OnObjectSelected))
                f(m_HoveredObject.Get());
        return;
    }
    if (SceneObject* old = m_HoveredObject.Get())
    {
        m_HoveredObject.Reset();
        for (const auto& f : std::vector(m_OnObjectUnhovered))
            f(old);
    }
}

// ---------------------------------------------------------------- preview turntable

void MeshPreviewRenderer::Drag(Vec2 delta)
{
    SceneObject* o = m_PreviewObject.Get();
    if (!o) return;
    Transform& t = o->GetTransform();
    // Multiplying from the left turns about the fixed vertical axis, while the right-hand product
    // below tilts about the object's own X axis. Swapping the two orders would change how the
    // preview follows the pointer.
    t.SetRotation(Math::AngleAxis(-delta.x, Vec3(0, 1, 0)) * t.Rotation());
    t.SetRotation(t.Rotation() * Math::AngleAxis(delta.y, Vec3(1, 0, 0)));
}

void MeshPreviewRenderer::Scroll(float deltaY)
{
    SceneObject* o = m_PreviewObject.Get();
    if (!o) return;
    Vec3 p = o->GetTransform().LocalPosition();
    p.z -= deltaY;
    o->GetTransform().SetLocalPosition(p);
}

// A zero m_Last means that no drag is running. Once set, it keeps the drag going when the pointer
// leaves the panel, until the button is released. The frame of the press only records the
// position, so the first turn is measured from there.
void MeshPreviewRenderer::Update()
{
    const InputState& in = Engine::Get().Input();
    const Vec2 p = in.PointerPosition();
    const bool inside = !m_PointerBlocked && m_Panel.Contains(p);
    if (in.GetMouseButton(1) && !in.GetMouseButtonDown(1) && (inside || m_Last != Vec2(0))) Drag(p - m_Last);
    m_Last = in.GetMouseButton(1) && (inside || m_Last != Vec2(0)) ? p : Vec2(0);
    if (inside && in.ScrollDelta() != 0) Scroll(in.ScrollDelta());
}

// ---------------------------------------------------------------- counters and panel tools

std::string FormatN0(long value)
{
    std::string digits = std::to_string(value < 0 ? -value : value), out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // A comma goes in wherever the digits left are a multiple of three: in 12345 at i = 2,
        // giving 12,345. The test for i > 0 avoids a leading comma in 123.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string PointCountSetter::Label() const
{
    const VectorObjectEditor* v = m_VectorObjectEditor.Get();
    return FormatN0(v ? v->GetTracePointCount() : 0) + " points";
}

std::string VertexCountSetter::Label() const
{
    long sum = 0;
    std::vector<const SceneObject*> stack;
    if (const SceneObject* root = m_AllMeshesRoot.Get()) stack.push_back(root);
    while (!stack.empty())
    {
        const SceneObject* o = stack.back();
        stack.pop_back();
        // Skips the whole subtree, as the children are pushed only further down. A mesh shared by
        // several active objects counts once for each of them.
        if (!o->ActiveInHierarchy()) continue;
        if (const auto* f = o->GetComponent<MeshFilter>(); f && f->mesh)
            sum += long(f->mesh->Vertices().size());
        for (int i = 0; i < o->ChildCount(); ++i)
            stack.push_back(o->Child(i));
    }
    return FormatN0(sum) + " vertices";
}

void ScalablePanel::OnScroll(float scrollDeltaY)
{
    const float step = 0.1f * scrollDeltaY;
    // Only a step further out is refused, so scrolling back always works. A delta of -1 at 0.45
    // still gives 0.35, and the next one down is ignored.
    if (step < 0 && m_Scale < 0.4f) return;
    if (step > 0 && m_Scale > 2.0f) return;
    m_Scale += step;
}

void DragablePanel::Tick(bool middleHeld, Vec2 pointer)
{
    if (!middleHeld)
    {
        m_IsDragging = false;
        return;
    }
    // The first held frame only stores the pointer, so the panel does not jump. m_MouseDownPos
    // then follows the pointer every frame, which makes this the movement since the last frame,
    // not since the press.
    if (m_IsDragging && pointer != m_MouseDownPos) m_Position += pointer - m_MouseDownPos;
    m_IsDragging = true;
    m_MouseDownPos = pointer;
}

void DisableAllChildObjects::OnDisableAllChildObjects()
{
    // Only the direct children are switched off; the active flags of deeper objects are not
    // touched here.
    for (int i = 0; i < Object().ChildCount(); ++i)
        Object().Child(i)->SetActive(false);
}
} // namespace Tollendal::Joinwright::Editor
