/*
 * Shows SDL's modal error box without a parent window; SDL's 0 means success.
 */
#include "engine/platform/ErrorBox.h"

#include <SDL.h>

bool ShowErrorBox(const std::string& title, const std::string& message)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}
