// Starting and stopping the parts of SDL the platform layer uses (sound, game controllers, events,
// video).
// SDL counts each part's starts itself; here every start first sets the hints the program needs,
// so SDL never installs signal handlers of its own (the platform's close requests own SIGINT and
// SIGTERM), game controllers keep reporting while no window has the focus, closing the last window
// is no quit and a full-screen window is not minimised when it loses the focus.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sdl {

// `parts` are SDL_INIT_* flags. False with SDL's reason in `error` when a part cannot start.
bool startParts(uint32_t parts, std::string* error);
void stopParts(uint32_t parts);

} // namespace platform::sdl
