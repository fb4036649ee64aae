#pragma once
// The grid of the shapes bar. It fits the level's shape buttons into the tray: one row while the
// buttons fit at a good size, else two rows with smaller tiles, and beyond what two rows of the
// smallest tile hold, pages of buttons with arrow buttons at the tray's ends (only the current page
// is shown). It lays the buttons out again whenever one comes or goes (a placed shape's button is
// destroyed at the end of the frame of its drop), so the row closes up after every placement, and
// it hides the tray when no button is left.
#include "engine/scene/Handle.h"
#include "engine/ui/UiControls.h"

#include <vector>

class SceneObject;

namespace Tollendal::Joinwright::UI
{
class ShapesBarGrid : public UiGrid
{
public:
    /// How the buttons of a count are laid out.
    struct Plan
    {
        int rows = 1;
        int columns = 1; ///< per page
        int perPage = 1; ///< rows x columns, at most the count
        int pages = 1;
        float cell = 0;  ///< distance between neighbouring tile centres, UI units
        float scale = 1; ///< of a button (its template is `m_TileSize` across)
    };

    /// Inside of the tray that the tiles may cover, UI units (centred on the grid's position).
    Vec2 m_Area{1000, 276};
    /// A button's size at scale 1, and the share of a cell the tile covers.
    float m_TileSize = 200;
    float m_TileShare = 0.94f;
    /// The largest cell (a button at its full size with a small gap).
    float m_MaxCell = 210;
    /// The smallest cell before the bar turns to pages instead of shrinking further.
    float m_MinCell = 134;
    int m_MaxRows = 2;
    /// Width kept at each end of the tray for the page arrows when the bar has pages.
    float m_ArrowWidth = 96;

    /// The tray behind the buttons (hidden while no button is left) and the page arrows.
    Handle<SceneObject> m_Tray;
    Handle<SceneObject> m_PreviousPageButton;
    Handle<SceneObject> m_NextPageButton;

    /// The layout of `count` buttons in this grid.
    Plan PlanFor(int count) const;
    const Plan& Current() const { return m_plan; }
    int Page() const { return m_page; }
    int PageCount() const { return m_plan.pages; }
    /// Shows page `page` (clamped).
    void ShowPage(int page);
    void NextPage() { ShowPage(m_page + 1); }
    void PreviousPage() { ShowPage(m_page - 1); }
    /// The page that shows `button` (a child of the grid), or -1.
    int PageOf(const SceneObject* button) const;
    /// The buttons the layout counts: live children not being destroyed, in sibling order.
    std::vector<SceneObject*> Buttons() const;

    void Reposition() override;
    void Start() override;
    void LateUpdate() override;

private:
    Plan m_plan;
    int m_page = 0;
    int m_laidOut = -1;
};
} // namespace Tollendal::Joinwright::UI
