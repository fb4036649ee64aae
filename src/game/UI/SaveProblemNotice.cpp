/*
 * Watches the preference store for a save problem and shows a fading message about it. Build
 * creates the background, the text and the component; Update then picks up new problems, keeps the
 * text in the current language and works out the alpha from one timer. That timer also tells
 * whether the notice is showing.
 */
#include "game/UI/SaveProblemNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiSprite.h"

#include <algorithm>

namespace Tollendal::Joinwright::UI
{
const char* SaveProblemNotice::ReasonKey(SaveProblem::Kind kind)
{
    switch (kind)
    {
    case SaveProblem::Kind::DiskFull:
        return "@SaveFailedDiskFull";
    case SaveProblem::Kind::ReadOnly:
        return "@SaveFailedReadOnly";
    case SaveProblem::Kind::Unreadable:
        return "@SaveFailedUnreadable";
    // Kinds without a text of their own share the general reason.
    default:
        return "@SaveFailedOther";
    }
}

SaveProblemNotice* SaveProblemNotice::Build(SceneObject& parent, Vec2 position)
{
    SceneObject* o = SceneObject::Create("SaveProblemNotice", &parent);
    o->GetTransform().SetLocalPosition({position.x, position.y, 0});
    auto* back = o->AddComponent<UiSprite>();
    back->SetSprite("bar");
    back->type = UiSpriteType::Sliced;
    back->borderScale = 0.75f;
    back->SetSize({900, 150});
    back->color = Rgba(0.45f, 0.12f, 0.1f, 0.0f);
    back->depth = 40;
    SceneObject* text = SceneObject::Create("Text", o);
    auto* label = text->AddComponent<UiLabel>();
    label->SetSize({860, 130});
    label->fontSize = 38;
    label->maxLines = 3;
    label->color = Rgba::White();
    label->depth = 41;
    auto* notice = o->AddComponent<SaveProblemNotice>();
    notice->m_Background = Handle<UiWidget>(back);
    notice->m_Label = Handle<UiLabel>(label);
    return notice;
}

void SaveProblemNotice::Start()
{
    SetAlpha(0);
}

void SaveProblemNotice::SetAlpha(float a)
{
    // The text is a child of the background: its alpha follows.
    if (UiWidget* b = m_Background.Get()) b->SetAlpha(a);
}

void SaveProblemNotice::Update()
{
    const SaveProblem::Kind kind = Engine::Get().Preferences().Problem().kind;
    // A new kind that turns up while another is showing waits: it is not marked as told, so it is
    // picked up afterwards if the store still reports it.
    if (kind != SaveProblem::Kind::None && !m_told.count(kind) && !IsShowing())
    {
        m_told.insert(kind);
        m_kind = kind;
        m_shownFor = 0;
        m_language = 0; // set the text below
    }
    if (!IsShowing()) return;
    // The generation is stored plus one, so 0 can mean that no text is set yet. A language change
    // while the notice shows also lands here.
    if (UiLabel* l = m_Label.Get(); l && m_language != UiLocalization::Generation() + 1)
    {
        m_language = UiLocalization::Generation() + 1;
        l->SetText(Cat(UiLocalization::Get("@SaveFailed"), "\n", UiLocalization::Get(ReasonKey(m_kind))));
    }
    // Unscaled time keeps the notice running when game time is slowed or stopped.
    m_shownFor += Time::UnscaledDeltaTime();
    const float fadeIn = Math::Clamp01(m_shownFor / kFadeSeconds);
    const float fadeOut = Math::Clamp01((kShowSeconds - m_shownFor) / kFadeSeconds);
    // The smaller ramp wins: at 0.2 s the fade-in gives 0.5, from 0.4 to 5.6 s both give 1, and at
    // 5.8 s the fade-out gives 0.5.
    SetAlpha(std::min(fadeIn, fadeOut));
    if (m_shownFor >= kShowSeconds)
    {
        m_shownFor = -1;
        SetAlpha(0);
    }
}
} // namespace Tollendal::Joinwright::UI
