#pragma once
// The main scene "MainScene": the progress and settings systems, the localization loader, the UI
// root with its camera, the black overlay, the frame-rate counter and the screen system, which opens
// the main screen and with it the game scene. The UI's object templates ("UserInterface/...") are
// registered by RegisterUiTemplates.
class Scene;

/// Registers every "UserInterface/..." template (screens, windows, popups, stars, fingers, overlay).
void RegisterUiTemplates();
/// Fills the main scene (registers the UI templates first).
void BuildMainScene(Scene& scene);
