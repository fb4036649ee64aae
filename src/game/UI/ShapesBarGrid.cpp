#include "game/UI/ShapesBarGrid.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Tollendal::Joinwright::UI
{
ShapesBarGrid::Plan ShapesBarGrid::PlanFor(int count) const
{
    Plan best;
    const int n = std::max(1, count);
    // The most rows that still give the largest tiles; fewer rows win a tie (a flatter bar).
    for (int rows = 1; rows <= std::max(1, m_MaxRows); ++rows)
    {
        const int columns = (n + rows - 1) / rows;
        const float cell = std::min({m_Area.x / float(columns), m_Area.y / float(rows), m_MaxCell});
        if (cell > best.cell + 0.01f) best = {std::min(rows, n), columns, n, 1, cell, 1};
        if (rows >= n) break;
    }
    if (best.cell < m_MinCell)
    {
        // Pages of the smallest tiles that still take a finger well, arrows at both ends.
        best.rows = std::max(1, m_MaxRows);
        best.cell = std::min({m_Area.y / float(best.rows), m_MaxCell, std::max(m_MinCell, best.cell)});
        const float width = m_Area.x - 2 * m_ArrowWidth;
        best.columns = std::max(1, int(std::floor(width / best.cell + 1e-3f)));
        best.perPage = best.rows * best.columns;
        best.pages = (n + best.perPage - 1) / best.perPage;
        if (best.pages == 1) best.perPage = n;
    }
    best.scale = best.cell * m_TileShare / m_TileSize;
    return best;
}

std::vector<SceneObject*> ShapesBarGrid::Buttons() const
{
    std::vector<SceneObject*> out;
    const SceneObject& o = Object();
    for (int i = 0; i < o.ChildCount(); ++i)
    {
        SceneObject* c = o.Child(i);
        if (c->IsAlive() && !c->IsDestroyQueued()) out.push_back(c);
    }
    return out;
}

int ShapesBarGrid::PageOf(const SceneObject* button) const
{
    const std::vector<SceneObject*> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == button) return int(i) / std::max(1, m_plan.perPage);
    return -1;
}

void ShapesBarGrid::ShowPage(int page)
{
    // Clamped by the layout, which also counts the buttons as they are now.
    m_page = std::max(0, page);
    Reposition();
}

void ShapesBarGrid::Reposition()
{
    const std::vector<SceneObject*> buttons = Buttons();
    const int n = int(buttons.size());
    m_laidOut = n;
    m_plan = PlanFor(n);
    m_page = std::clamp(m_page, 0, std::max(0, m_plan.pages - 1));

    if (SceneObject* tray = m_Tray.Get()) tray->SetActive(n > 0);
    const bool paged = n > 0 && m_plan.pages > 1;
    if (SceneObject* b = m_PreviousPageButton.Get()) b->SetActive(paged && m_page > 0);
    if (SceneObject* b = m_NextPageButton.Get()) b->SetActive(paged && m_page < m_plan.pages - 1);
    if (n == 0) return;

    const int first = m_page * m_plan.perPage;
    const int onPage = std::min(m_plan.perPage, n - first);
    // The last page of a paged bar keeps the full page's columns, so its tiles stay where the
    // previous page's were; a bar without pages centres its last, shorter row.
    const int rows = paged ? m_plan.rows : (onPage + m_plan.columns - 1) / m_plan.columns;
    for (int i = 0; i < n; ++i)
    {
        SceneObject* c = buttons[size_t(i)];
        const bool shown = i >= first && i < first + onPage;
        if (c->ActiveSelf() != shown) c->SetActive(shown);
        if (!shown) continue;
        if (auto* d = c->GetComponent<UiDragDropItem>(); d && d->IsDragging()) continue;
        const int k = i - first;
        const int row = k / m_plan.columns;
        const int col = k % m_plan.columns;
        const int inRow = paged ? m_plan.columns : std::min(m_plan.columns, onPage - row * m_plan.columns);
        const float x = (float(col) - float(inRow - 1) * 0.5f) * m_plan.cell;
        const float y = (float(rows - 1) * 0.5f - float(row)) * m_plan.cell;
        Transform& t = c->GetTransform();
        t.SetLocalPosition({x, y, t.LocalPosition().z});
        t.SetLocalScale(Vec3(m_plan.scale));
    }
}

void ShapesBarGrid::Start()
{
    Reposition();
}

void ShapesBarGrid::LateUpdate()
{
    // A button destroyed (at the end of the frame of its drop) or added since the last layout.
    int n = 0;
    const SceneObject& o = Object();
    for (int i = 0; i < o.ChildCount(); ++i)
        if (const SceneObject* c = o.Child(i); c->IsAlive() && !c->IsDestroyQueued()) ++n;
    if (m_later || n != m_laidOut)
    {
        m_later = false;
        Reposition();
    }
}
} // namespace Tollendal::Joinwright::UI
