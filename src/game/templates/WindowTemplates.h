#pragma once
// Templates of the side windows: "UserInterface/Windows/Window_Settings",
// "UserInterface/Windows/Window_LanguageSelection", "UserInterface/Windows/Window_Gallery",
// "UserInterface/Windows/Window_ScrewSelection" and the gallery's "Gallery/GalleryObjectDisplay".

/// Registers them (idempotent); called with the other UI templates.
void RegisterWindowTemplates();
/// The gallery's templates: the display, the lock and the window.
void RegisterGalleryTemplates();
/// The shop's window and its purchase sparkle.
void RegisterShopTemplates();
