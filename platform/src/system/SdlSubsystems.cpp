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
