/*
 * Keeps a window's panel handle filled on demand, switches its scene object on and destroys it,
 * and sends back requests through the screen system.
 */
#include "game/UI/GameWindow.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiWidget.h"
#include "game/UI/ScreenSystem.h"

void GameWindow::Open()
{
    if (!m_Panel) m_Panel = Object().GetComponent<UiPanel>();
    Object().SetActive(true);
}

void GameWindow::Close()
{
    SceneObject::Destroy(&Object());
}

void GameWindow::OnBack()
{
    Tollendal::Joinwright::UI::ScreenSystem::ShowWindow(m_WindowId, false);
}

int GameWindow::GetPanelDepth() const
{
    // A const getter cannot store the panel it finds, so it looks again instead.
    UiPanel* p = m_Panel.Get() ? m_Panel.Get() : Object().GetComponent<UiPanel>();
    return p ? p->GetDepth() : 0;
}

void GameWindow::SetPanelDepth(int newDepth)
{
    if (!m_Panel) m_Panel = Object().GetComponent<UiPanel>();
    if (UiPanel* p = m_Panel.Get()) p->SetDepth(newDepth);
}
