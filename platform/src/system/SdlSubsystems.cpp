// The hints set before any part of SDL starts, and the counted starts of its parts.
#include "SdlSubsystems.h"

#include <mutex>

#include <SDL.h>

namespace platform::sdl {
namespace {

std::once_flag g_hints;

void setHints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Closing a window is its procedure's business (a greyed Close refuses it), not a quit; and a
    // full-screen window losing the focus is minimised by the program when it wants that.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

} // namespace

bool startParts(uint32_t parts, std::string* error) {
    std::call_once(g_hints, &setHints);
    if (SDL_InitSubSystem(parts) == 0)
        return true;
    if (error != nullptr)
        *error = SDL_GetError();
    return false;
}

void stopParts(uint32_t parts) {
    SDL_QuitSubSystem(parts);
}

} // namespace platform::sdl
