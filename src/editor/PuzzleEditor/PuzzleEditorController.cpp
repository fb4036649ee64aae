/*
 * Holds the puzzle being edited and moves it between the editor's stages: shaping a polygon,
 * cutting it, picking a piece in the 3D preview and arranging the pieces on the board. A selected
 * index of -1 stands for the master polygon, and a preview's place among its siblings is the index
 * of its piece, which ties clicks to data. Undo works on whole snapshots: m_Last is the state
 * before the next edit, so it has to be renewed whenever a stage changes without an undo step of
 * its own.
 */
#include "editor/PuzzleEditor/PuzzleEditorController.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/Levels/LevelCheck.h"

#include <algorithm>

namespace Tollendal::Joinwright::Editor
{
// Returns how many points were dropped. From each end of the cut it walks both ways round the
// piece and removes neighbours until it meets a point of the cut, a point at least reach away, or
// a piece of only three points.
int PuzzleEditor::EaseCutCorners(std::vector<Vec2>& piece, Vec2 start, Vec2 end, float scale) const
{
    // The bevel is inset along each corner's bisector by its width; where a dense traced outline
    // meets the cut, outline points closer than that to the corner the cut makes fold the bevel
    // over. Those go (the cut's own points stay): the piece changes by less than the bevel's width.
    if (!(scale > 0)) return 0;
    // The inset is a length at the final scale while the points are unscaled, hence the division:
    // an inset of 0.05 at scale 0.01 would reach 5 units.
    const float reach = LevelCheck::kBevelInset / scale;
    int dropped = 0;
    for (Vec2 corner : {start, end})
    {
        auto at = std::find(piece.begin(), piece.end(), corner);
        if (at == piece.end()) continue;
        for (int direction : {1, -1})
            while (piece.size() > 3)
            {
                const size_t n = piece.size();
                // Each erase shifts the indices, so the corner is found anew before its neighbour
                // is taken.
                const size_t c = size_t(std::find(piece.begin(), piece.end(), corner) - piece.begin());
                const size_t k = direction > 0 ? (c + 1) % n : (c + n - 1) % n;
                const Vec2 p = piece[k];
                if (p == start || p == end || !IsOutlinePoint(p) || glm::length(p - corner) >= reach) break;
                piece.erase(piece.begin() + std::ptrdiff_t(k));
                ++dropped;
            }
    }
    return dropped;
}

// The exact comparison works for points copied unchanged from the outline; the inner points of a
// cut are not in it and so count as the cut's own.
bool PuzzleEditor::IsOutlinePoint(Vec2 p) const
{
    const VectorObjectEditor* v = m_VectorObjectEditor.Get();
    if (!v || !v->m_VectorObject) return false;
    const auto& outline = v->m_VectorObject->m_Points;
    return std::find(outline.begin(), outline.end(), p) != outline.end();
}

// The edit callbacks hold a handle instead of this, so one that outlives the editor does nothing.
// ResetHistory comes last because the first snapshot must describe the editor after this set-up.
void PuzzleEditor::Start()
{
    m_CurrentObject = std::make_shared<PuzzleObject>();
    if (VectorObjectEditor* v = m_VectorObjectEditor.Get())
    {
        v->SetVectorObject(PolygonOf(-1));
        Handle<PuzzleEditor> self(this);
        v->m_OnEdited.push_back(
            [self](const std::string& what)
            {
                if (PuzzleEditor* p = self.Get()) p->RecordEdit(what);
            });
    }
    if (LevelArrangementController* a = m_LevelArrangement.Get())
    {
        Handle<PuzzleEditor> self(this);
        a->m_OnEdited.push_back(
            [self](const std::string& what)
            {
                if (PuzzleEditor* p = self.Get()) p->RecordEdit(what);
            });
    }
    ResetHistory();
}

// The pointer shares ownership of the whole puzzle but points at one polygon in it, so edits
// through it change the puzzle itself. An index out of range, -1 included, gives the master.
std::shared_ptr<VectorObject> PuzzleEditor::PolygonOf(int pieceIndex) const
{
    if (pieceIndex >= 0 && size_t(pieceIndex) < m_CurrentObject->m_Pieces.size())
        return std::shared_ptr<VectorObject>(m_CurrentObject, &m_CurrentObject->m_Pieces[size_t(pieceIndex)]);
    return std::shared_ptr<VectorObject>(m_CurrentObject, &m_CurrentObject->m_MasterObject);
}

// The record shares the live puzzle and is no copy, so later edits show in it too.
std::shared_ptr<PuzzleLevelData> PuzzleEditor::OnSavePuzzleAs(const std::string& puzzleName)
{
    auto record = std::make_shared<PuzzleLevelData>();
    record->name = puzzleName;
    record->m_PuzzleObject = m_CurrentObject;
    return record;
}

// ---------------------------------------------------------------- editing a polygon

void PuzzleEditor::EditPolygonForSelection()
{
    HideAllPieces(true);
    m_VectorObjectEditor->SetVectorObject(PolygonOf(m_SelectedPieceIndex));
}

void PuzzleEditor::StartCutting()
{
    VectorObjectEditor* v = m_VectorObjectEditor.Get();
    if (!v) return;
    const bool piece =
        m_SelectedPieceIndex >= 0 && size_t(m_SelectedPieceIndex) < m_CurrentObject->m_Pieces.size();
    if (!piece)
        m_CurrentObject->m_Pieces.clear(); // the master is cut anew
    else
        Log::Info(Cat("m_SelectedPieceIndex ", m_SelectedPieceIndex));
    EditPolygonForSelection();
    v->StartCutting();
    // Entering this mode is no undo step, but m_Last is taken anew so that undoing the next edit
    // returns here and not to the mode before. For the master that state has no pieces, as they
    // were cleared above.
    m_Last = std::make_shared<EditorSnapshot>(Capture());
}

void PuzzleEditor::StartRefining()
{
    VectorObjectEditor* v = m_VectorObjectEditor.Get();
    if (!v) return;
    EditPolygonForSelection();
    v->StartPieceRefinement();
    m_Last = std::make_shared<EditorSnapshot>(Capture());
}

void PuzzleEditor::FinalizePieceRefinement()
{
    Log::Info("Setting selected piece to -1");
    m_SelectedPieceIndex = -1;
    if (VectorObjectEditor* v = m_VectorObjectEditor.Get()) v->StartPieceSelection();
    m_SelectionMode = EPieceSelectionMode::ENone;
    m_PieceSelectorEnabled = false;
    ShowAllPieces();
    m_Last = std::make_shared<EditorSnapshot>(Capture());
}

void PuzzleEditor::FinalizeCurrentCut()
{
    VectorObjectEditor* v = m_VectorObjectEditor.Get();
    if (!v) return;
    auto [a, b] = v->GetCutPieces();
    if (!a || !b) return;
    if (v->m_VectorObject && v->m_Cutline)
    {
        const auto& cut = v->m_VectorObject->m_Points;
        const int s = v->m_Cutline->m_StartIndex, e = v->m_Cutline->m_EndIndex, n = int(cut.size());
        if (s >= 0 && s < n && e >= 0 && e < n)
        {
            // Easing has to run before the halves are added, while the canvas still holds the
            // polygon under the cut for IsOutlinePoint. The scale is the master's in either case:
            // with nothing selected, the polygon being cut is the master.
            const float scale = GetIdealScaleForMasterObject(
                m_SelectedPieceIndex >= 0 ? m_CurrentObject->m_MasterObject.m_Points : cut);
            const int eased = EaseCutCorners(a->m_Points, cut[size_t(s)], cut[size_t(e)], scale) +
                              EaseCutCorners(b->m_Points, cut[size_t(s)], cut[size_t(e)], scale);
            if (eased > 0)
                Log::Info(Cat("Dropped ", eased,
                              " outline point(s) beside the cut's ends so the bevel turns there"));
        }
    }
    Log::Info("Adding 2 new pieces");
    auto& pieces = m_CurrentObject->m_Pieces;
    pieces.push_back(*a);
    pieces.push_back(*b);
    // The halves went to the end, so the old index still names the piece that was cut: cutting 0
    // in [P, Q] gives [P, Q, a, b] and then [Q, a, b].
    if (m_SelectedPieceIndex >= 0)
    {
        Log::Info(Cat("Removing piece ", m_SelectedPieceIndex));
        if (size_t(m_SelectedPieceIndex) < pieces.size()) pieces.erase(pieces.begin() + m_SelectedPieceIndex);
    }
    Log::Info("Setting selected piece to -1");
    m_SelectedPieceIndex = -1;
    Log::Info(Cat("Piece now has ", pieces.size(), " pieces"));
    v->StartPieceSelection();
    m_SelectionMode = EPieceSelectionMode::ENone;
    m_PieceSelectorEnabled = false;
    ShowAllPieces();
    RecordEdit("Cut");
}

// ---------------------------------------------------------------- previews

std::vector<SceneObject*> PuzzleEditor::PreviewObjects() const
{
    std::vector<SceneObject*> out;
    if (SceneObject* root = m_PreviewMeshRoot.Get())
        for (int i = 0; i < root->ChildCount(); ++i)
            out.push_back(root->Child(i));
    return out;
}

void PuzzleEditor::ShowAllPieces()
{
    SceneObject* root = m_PreviewMeshRoot.Get();
    if (!root) return;
    // Destroying a child at once moves the later ones down, so the loop runs from the end.
    for (int i = root->ChildCount() - 1; i >= 0; --i)
        SceneObject::DestroyImmediate(root->Child(i));
    // One scale from the master serves all pieces, which keeps their sizes true to each other.
    const float s = GetIdealScaleForMasterObject(m_CurrentObject->m_MasterObject.m_Points);
    for (size_t i = 0; i < m_CurrentObject->m_Pieces.size(); ++i)
    {
        SceneObject* o = SceneObject::Create("Piece Preview " + std::to_string(i), root);
        o->AddComponent<MeshGenerator>()->GenerateMesh(m_CurrentObject->m_Pieces[i].m_Points, s);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m_PreviewMaterial);
        o->AddComponent<MeshCollider>()->mesh = o->GetComponent<MeshFilter>()->mesh;
    }
    root->SetActive(true);
}

void PuzzleEditor::HideAllPieces(bool hide)
{
    if (SceneObject* root = m_PreviewMeshRoot.Get()) root->SetActive(!hide);
}

// The largest scale at which half the width and half the height both fit the targets. The box
// starts at (0,0), so it includes the origin. Points from (-50,-100) to (50,100) have half sizes
// 50 and 100; with targets of 2 and 3 the axes ask for 0.04 and 0.03, and 0.03 is returned.
float PuzzleEditor::GetIdealScaleForMasterObject(const std::vector<Vec2>& points)
{
    Vec2 lo(0, 0), hi(0, 0);
    for (Vec2 p : points)
    {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float ex = (hi.x - lo.x) * 0.5f, ey = (hi.y - lo.y) * 0.5f;
    const float tw = ::PuzzleEditor::s_TargetWidth, th = ::PuzzleEditor::s_TargetHeight;
    // A target of 0 or less gives that axis a scale of 1, and an axis without extent gets 1e30 so
    // that the other one decides. If both are without extent, the result is 1.
    const float sx = tw > 0 ? (ex > 0 ? tw / ex : 1e30f) : 1.0f;
    const float sy = th > 0 ? (ey > 0 ? th / ey : 1e30f) : 1.0f;
    const float s = std::min(sx, sy);
    return s >= 1e30f ? 1.0f : s;
}

// ---------------------------------------------------------------- picking a piece

void PuzzleEditor::StartPieceRefinement(bool isSelected)
{
    if (isSelected)
    {
        m_SelectionMode = EPieceSelectionMode::ERefinement;
        m_PieceSelectorEnabled = true;
    }
    else if (m_SelectionMode == EPieceSelectionMode::ERefinement)
    {
        m_SelectionMode = EPieceSelectionMode::ENone;
        m_PieceSelectorEnabled = false;
    }
}

// Twin of StartPieceRefinement. Switching off clears only the method's own mode, so when one
// toggle goes on and the other then reports off, the new mode survives.
void PuzzleEditor::StartPieceCutting(bool isSelected)
{
    if (isSelected)
    {
        m_SelectionMode = EPieceSelectionMode::ECutting;
        m_PieceSelectorEnabled = true;
    }
    else if (m_SelectionMode == EPieceSelectionMode::ECutting)
    {
        m_SelectionMode = EPieceSelectionMode::ENone;
        m_PieceSelectorEnabled = false;
    }
}

void PuzzleEditor::OnPieceHovered(SceneObject* piece)
{
    if (!piece) return;
    if (auto* r = piece->GetComponent<MeshRenderer>()) r->SetSharedMaterial(m_PreviewHighlightMaterial);
}

void PuzzleEditor::OnPieceUnhovered(SceneObject* piece)
{
    if (!piece) return;
    if (auto* r = piece->GetComponent<MeshRenderer>()) r->SetSharedMaterial(m_PreviewMaterial);
}

void PuzzleEditor::OnPieceSelected(SceneObject* piece)
{
    if (!piece || m_SelectionMode == EPieceSelectionMode::ENone) return;
    // The selector goes off first, so one click picks one piece. m_SelectionMode stays set, as it
    // decides below what happens to the piece.
    m_PieceSelectorEnabled = false;
    m_SelectedPieceIndex = piece->GetTransform().GetSiblingIndex();
    if (m_SelectionMode == EPieceSelectionMode::ERefinement)
        StartRefining();
    else
        StartCutting();
}

// The scale is stored in the puzzle before the board receives it, and RecordEdit comes last so
// that the snapshot holds the board's scales too.
void PuzzleEditor::StartLevelArrangement()
{
    m_CurrentObject->m_Scale = GetIdealScaleForMasterObject(m_CurrentObject->m_MasterObject.m_Points);
    if (VectorObjectEditor* v = m_VectorObjectEditor.Get()) v->StartLevelArrangement();
    HideAllPieces(true);
    m_Arranging = true;
    for (const auto& f : std::vector(m_OnArrangementShown))
        f(true);
    if (LevelArrangementController* a = m_LevelArrangement.Get()) a->SetPuzzleObject(m_CurrentObject);
    RecordEdit("Arrange");
}

// ---------------------------------------------------------------- history

EditorSnapshot PuzzleEditor::Capture() const
{
    EditorSnapshot s;
    s.puzzle = *m_CurrentObject;
    s.selectedPieceIndex = m_SelectedPieceIndex;
    s.selectionMode = int(m_SelectionMode);
    if (const VectorObjectEditor* v = m_VectorObjectEditor.Get())
    {
        s.editMode = v->m_EditMode;
        s.cutline = v->m_Cutline;
        s.scaleFactor = v->m_ScaleFactor;
    }
    s.arranging = m_Arranging;
    if (const LevelArrangementController* a = m_LevelArrangement.Get())
    {
        s.arrangeMode = a->m_EditMode;
        s.initialScale = a->m_InitialScale;
        s.additionalScale = a->m_AdditionalScale;
    }
    return s;
}

// Takes one of three ways: the board, picking a piece, or a polygon on the canvas. The puzzle is
// overwritten in place, so whoever shares m_CurrentObject sees the restored state.
void PuzzleEditor::RestoreSnapshot(const EditorSnapshot& s)
{
    *m_CurrentObject = s.puzzle;
    m_SelectedPieceIndex = s.selectedPieceIndex;
    m_SelectionMode = EPieceSelectionMode(s.selectionMode);
    VectorObjectEditor* v = m_VectorObjectEditor.Get();
    LevelArrangementController* a = m_LevelArrangement.Get();
    if (v) v->m_ScaleFactor = s.scaleFactor;
    if (s.arranging)
    {
        if (v) v->StartLevelArrangement();
        HideAllPieces(true);
        // Listeners are told only when the board opens or closes; a step between two board states
        // does not call them.
        if (!m_Arranging)
            for (const auto& f : std::vector(m_OnArrangementShown))
                f(true);
        m_Arranging = true;
        if (a) a->ShowAsStored(m_CurrentObject, s.initialScale, s.additionalScale, s.arrangeMode);
        m_PieceSelectorEnabled = false;
        return;
    }
    if (m_Arranging)
    {
        if (a) a->Clear();
        m_Arranging = false;
        for (const auto& f : std::vector(m_OnArrangementShown))
            f(false);
    }
    if (a)
    {
        a->m_InitialScale = s.initialScale;
        a->m_AdditionalScale = s.additionalScale;
    }
    if (s.editMode == VectorObjectEditor::EEditMode::PieceSelection)
    {
        if (v) v->StartPieceSelection();
        ShowAllPieces();
        m_PieceSelectorEnabled = m_SelectionMode != EPieceSelectionMode::ENone;
        return;
    }
    m_PieceSelectorEnabled = false;
    HideAllPieces(true);
    if (v)
    {
        v->SetVectorObject(PolygonOf(m_SelectedPieceIndex));
        v->RestoreState(s.editMode, s.cutline);
    }
}

// Call this once the edit is complete: it pairs m_Last with a new snapshot, so edits from S0 to S1
// to S2 give the steps (S0, S1) and (S1, S2). The redo list goes, since its steps continue from a
// state the new edit has left.
void PuzzleEditor::RecordEdit(const std::string& name)
{
    auto after = std::make_shared<EditorSnapshot>(Capture());
    m_Undo.push_back({name, m_Last, after});
    m_Redo.clear();
    m_Last = std::move(after);
}

void PuzzleEditor::Undo()
{
    if (m_Undo.empty()) return;
    EditCommand c = std::move(m_Undo.back());
    m_Undo.pop_back();
    RestoreSnapshot(*c.before);
    // The next edit starts from the restored state, so m_Last follows it, and this must happen
    // before c is moved away.
    m_Last = c.before;
    m_Redo.push_back(std::move(c));
    Raise(m_OnHistoryChanged);
}

void PuzzleEditor::Redo()
{
    if (m_Redo.empty()) return;
    EditCommand c = std::move(m_Redo.back());
    m_Redo.pop_back();
    RestoreSnapshot(*c.after);
    m_Last = c.after;
    m_Undo.push_back(std::move(c));
    Raise(m_OnHistoryChanged);
}

void PuzzleEditor::ResetHistory()
{
    m_Undo.clear();
    m_Redo.clear();
    m_Last = std::make_shared<EditorSnapshot>(Capture());
}

// A default snapshot goes through the same path as undo, and the cleared history keeps undo from
// returning to the former puzzle.
void PuzzleEditor::NewPuzzle()
{
    EditorSnapshot s;
    RestoreSnapshot(s);
    ResetHistory();
}

// Copies the puzzle out of the record, so editing leaves the record as it was. Without pieces it
// opens on the outline for refining; with pieces it opens on the board at its stored scale.
void PuzzleEditor::OpenRecord(const PuzzleLevelData& record)
{
    EditorSnapshot s;
    if (record.m_PuzzleObject) s.puzzle = *record.m_PuzzleObject;
    s.scaleFactor = 1; // the record keeps trace units; they are shown as they are
    if (s.puzzle.m_Pieces.empty())
        s.editMode = VectorObjectEditor::EEditMode::PointRefinement;
    else
    {
        s.arranging = true;
        s.editMode = VectorObjectEditor::EEditMode::LevelArrangement;
        s.initialScale = s.puzzle.m_Scale;
        s.additionalScale = 1;
    }
    RestoreSnapshot(s);
    ResetHistory();
}
} // namespace Tollendal::Joinwright::Editor
