#pragma once
// What code that only knows the screen system as a service may ask of it (found in the system
// registry): send the player back to the main screen.
class IScreenSystem
{
public:
    virtual ~IScreenSystem() = default;
    /// Input off, fade to black, and a fresh main screen shortly after.
    virtual void BackToMainScreen() = 0;
};
