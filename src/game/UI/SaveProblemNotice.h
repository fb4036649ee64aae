#pragma once
// A small notice under the main screen's header that tells the player, once per cause and in his
// language, that his progress could not be saved and why (a full disk, a folder that cannot be
// written, a save file that could not be read, another write error). It watches the preference
// store; the store itself retries at every save point and logs the technical detail.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/services/Preferences.h"

#include <cstdint>
#include <set>
#include <string>

class UiLabel;
class UiWidget;

namespace Tollendal::Joinwright::UI
{
class SaveProblemNotice : public Component
{
public:
    static constexpr float kShowSeconds = 6.0f;
    static constexpr float kFadeSeconds = 0.4f;

    Handle<UiWidget> m_Background; ///< faded with the text
    Handle<UiLabel> m_Label;

    void Start() override;
    void Update() override;

    /// The localization key of the reason shown for a kind of problem.
    static const char* ReasonKey(SaveProblem::Kind kind);
    /// Builds the notice (hidden) under `parent` at `position`, in UI units.
    static SaveProblemNotice* Build(SceneObject& parent, Vec2 position);

    bool IsShowing() const { return m_shownFor >= 0; }

private:
    void SetAlpha(float a);
    std::set<SaveProblem::Kind> m_told; ///< each cause is told once per run
    SaveProblem::Kind m_kind = SaveProblem::Kind::None;
    float m_shownFor = -1; ///< seconds since shown; negative while hidden
    uint64_t m_language = 0;
};
} // namespace Tollendal::Joinwright::UI
