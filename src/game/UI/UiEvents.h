#pragma once
// The names of the messages between gameplay and the user interface, for senders and handlers alike.
// Gameplay sends the first group through GameController::SendUIEvent (the event log records them by
// these names, docs/EVENT_LOG.md); the screens and the screen system handle them in their message
// tables with JW_HANDLER_FOR(Class, Method, UiEvents::k...). The second group is broadcast to the UI.
namespace Tollendal::Joinwright::UiEvents
{
// Gameplay to the UI (GameController::SendUIEvent).
inline constexpr const char* kOnNewLevelLoaded = "OnNewLevelLoaded";           ///< a new board is in play
inline constexpr const char* kPieceDroppedCorrectly = "PieceDroppedCorrectly"; ///< a shape met its outline
inline constexpr const char* kShowPrecisionPopup =
    "ShowPrecisionPopup";                                        ///< a screw press was rated (Vec3: where)
inline constexpr const char* kPlankScrewedIn = "PlankScrewedIn"; ///< a plank's screws are all in (the plank)
inline constexpr const char* kOnPieceCompleted = "OnPieceCompleted"; ///< a piece is finished (Vec3: where)
inline constexpr const char* kOnLevelCompleted = "OnLevelCompleted"; ///< the level-end animation is over
/// The next level is asked for: the next-level button, or the gallery closing over a new object.
inline constexpr const char* kOnButtonNextLevel = "OnButtonNextLevel";

// Broadcast to the UI tree.
inline constexpr const char* kOnScreenSizeChanged = "OnScreenSizeChanged";   ///< the window was resized
inline constexpr const char* kOnOrientationChanged = "OnOrientationChanged"; ///< portrait / landscape changed
inline constexpr const char* kLanguageChanged = "LanguageChanged";           ///< the texts' language changed
} // namespace Tollendal::Joinwright::UiEvents
