/*
 * Turns a plank's per-frame screw request into one frame of motion, sound and vibration. A request
 * only stores a flag and a rating; Update consumes the flag, moves the part held in m_Screw and
 * publishes the progress gained, which the plank reads to move itself. Start has to run first,
 * because it records the height from which progress is measured, and progress reads 0 until then.
 * The drop-in moves the component's own transform, whereas the sinking height is kept in
 * m_ScrewPosition and written to the moving part.
 */
#include "game/Gameplay/Screw.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "game/Gameplay/GameController.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/TutorialFingers.h"

namespace Tollendal::Joinwright::Gameplay
{
float Screw::SpeedFactor(ESCREWPRECISION precision)
{
    // The factor scales both turning and sinking, so with a duration of 1 s NICE needs about 3.3 s
    // to seat the screw and EXCELLENT 1.25 s.
    switch (precision)
    {
    case NICE:
        return 0.3f;
    case GOOD:
        return 0.4f;
    case GREAT:
        return 0.6f;
    case EXCELLENT:
        return 0.8f;
    case PERFECT:
        return 1.0f;
    }
    return 1.0f;
}

const char* Screw::SoundEvent(ESCREWPRECISION precision)
{
    switch (precision)
    {
    case NICE:
        return "screwing_nice";
    case GOOD:
        return "screwing_good";
    case GREAT:
        return "screwing_great";
    case EXCELLENT:
        return "screwing_excellent";
    case PERFECT:
        return "screwing_perfect";
    }
    return nullptr;
}

void Screw::Start()
{
    if (SceneObject* moving = m_Screw.Get())
    {
        m_ScrewPosition = moving->GetTransform().LocalPosition();
        m_ScrewStartY = m_ScrewPosition.y;
    }
    m_ScrewEndY = m_ScrewStartY - m_ScrewDepth;
    m_IsFinished = false;
    m_SetUp = true;
    UpdateScrewHeadAndMaterial();
    StartRoutine(_DropScrewIn());
}

Routine Screw::_DropScrewIn()
{
    Engine::Get().Audio().PlaySound("screw_dropping_2");
    Transform& t = GetTransform();
    const Vec3 end = t.LocalPosition();
    t.Translate(t.Up() * 8.0f, true);
    // Read back after the lift, so both ends of the blend are local positions. At 0.1 s a frame
    // progress runs 0.4, 0.8, 1.2, and the clamp keeps the last step from overshooting.
    const Vec3 start = t.LocalPosition();
    const float duration = 0.25f;
    float progress = 0.0f;
    co_await NextFrame{};
    for (;;)
    {
        progress += Time::DeltaTime() / duration;
        t.SetLocalPosition(start + (end - start) * Math::Clamp01(progress));
        if (progress >= 1.0f)
        {
            t.SetLocalPosition(end);
            co_return;
        }
        co_await NextFrame{};
    }
}

float Screw::GetScrewProgress() const
{
    const SceneObject* moving = m_Screw.Get();
    if (!moving || !m_SetUp) return 0.0f;
    // A screw that has arrived is all the way in, whatever its depth (a depth of 0 from a template
    // would otherwise read 0 for ever and hold its plank back).
    if (m_IsFinished) return 1.0f;
    if (m_ScrewStartY == m_ScrewEndY) return 0.0f;
    const float y = moving->GetTransform().LocalPosition().y;
    // Start 0.3, end 0.2 and a current height of 0.275 give 0.25; the equality test above keeps a
    // zero depth from dividing by zero.
    return Math::Clamp01((m_ScrewStartY - y) / (m_ScrewStartY - m_ScrewEndY));
}

void Screw::UpdateScrewing(ESCREWPRECISION screwPrecision)
{
    // Nothing moves here: repeated calls before the next Update still make one step, and the last
    // rating wins.
    m_ScrewPrecision = screwPrecision;
    m_ActivelyScrewing = true;
}

void Screw::UpdateScrewHeadAndMaterial()
{
    const auto kind = SaveGame::EScrewUnlockType(SaveGame::GetCurrentScrew());
    if (MeshFilter* head = m_ScrewHead.Get()) head->mesh = GameController::GetScrewHeadMesh(kind);
    std::shared_ptr<Material> material = GameController::GetScrewMaterial(kind);
    if (Renderer* body = m_ScrewBodyRenderer.Get()) body->SetSharedMaterial(material);
    if (Renderer* head = m_ScrewHeadRenderer.Get())
    {
        if (head->sharedMaterials.empty())
            head->SetSharedMaterial(material);
        else
            for (auto& slot : head->sharedMaterials)
                slot = material;
    }
}

void Screw::StopSound()
{
    if (m_AudioHandle != 0)
    {
        Engine::Get().Audio().StopSound(m_AudioHandle);
        m_AudioHandle = 0;
    }
}

void Screw::StopHapticsDelayed()
{
    Engine::Get().Haptics().StopContinuous();
}

void Screw::Update()
{
    // A request made while a window is open stays pending until the window closes.
    if (UI::ScreenSystem::IsAnyWindowOpen()) return;

    // The request is taken and cleared before the returns below, so it drives one frame only, and
    // the results start at zero for a frame without motion.
    const bool requested = m_ActivelyScrewing;
    m_ScrewingThisFrame = false;
    m_ProgressLastFrame = 0.0f;
    m_ActivelyScrewing = false;

    if (!requested || m_IsFinished)
    {
        StopSound();
        // The flag lets the delayed stop be scheduled once per run of requests instead of on every
        // idle frame.
        if (m_IsHapticActive)
        {
            Invoke("StopHapticsDelayed", 0.15f);
            m_IsHapticActive = false;
        }
        return;
    }

    m_IsHapticActive = true;
    const float before = GetScrewProgress();
    if (GameController::s_ScrewsControlVibration)
        Engine::Get().Haptics().PlayContinuous(1.0f - 0.8f * before, 0.6f + 0.4f * before, 1.25f,
                                               HapticImpact::Medium, this);

    const float factor = SpeedFactor(m_ScrewPrecision);
    if (const char* sound = SoundEvent(m_ScrewPrecision))
    {
        IAudio& audio = Engine::Get().Audio();
        if (m_AudioHandle == 0 || !audio.IsPlaying(m_AudioHandle))
            m_AudioHandle = audio.PlaySound(sound, 1.0f, 0.0f);
    }

    SceneObject* moving = m_Screw.Get();
    if (!moving) return; // without its moving part the screw can never go in
    m_ScrewingThisFrame = true;
    Transform& t = moving->GetTransform();
    t.Rotate(Vec3(0, 1, 0), factor * Time::DeltaTime() * m_RotationSpeed, false);
    // Sinking follows unscaled time, turning scaled time. Factor 0.4, 0.02 s, duration 1 and depth
    // 0.1 sink the part by 0.0008; a duration of 0 or less seats it at once and avoids the
    // division.
    if (m_ScrewDuration > 0.0f)
        m_ScrewPosition.y -= factor * Time::UnscaledDeltaTime() / m_ScrewDuration * m_ScrewDepth;
    else
        m_ScrewPosition.y = m_ScrewEndY;
    t.SetLocalPosition(m_ScrewPosition);

    // The last step can overshoot, so the height is set back to the exact end before the screw
    // counts as finished.
    if (t.LocalPosition().y <= m_ScrewEndY)
    {
        m_ScrewPosition.y = m_ScrewEndY;
        t.SetLocalPosition(m_ScrewPosition);
        m_IsFinished = true;
        // The driven shank is inside the wood: drawing it (and its shadow) would only cost time.
        if (Renderer* body = m_ScrewBodyRenderer.Get()) body->SetEnabled(false);
        TutorialHoldFinger::sPlayerCompletedMove = true;
    }
    // Measured once the screw is seated, so the arriving frame reports what it took to get in.
    m_ProgressLastFrame = GetScrewProgress() - before;
}

void Screw::OnDestroy()
{
    StopSound();
}

const MessageTable& Screw::Messages() const
{
    // Update schedules the stop by this string, so the method and the string in Invoke have to be
    // renamed together.
    static const MessageTable table({
        JW_HANDLER(Screw, StopHapticsDelayed),
    });
    return table;
}
} // namespace Tollendal::Joinwright::Gameplay
