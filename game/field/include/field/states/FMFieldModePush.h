// Full-screen game modes the field states open on layer 0 above the field mode: pushing one with
// the field's ambience switched off, and asking whether one is still there.
#pragma once

#include <cstdint>

struct GAMEMODE_CREATE_DATA;

namespace fmstates {

// Pushes the mode on layer 0 of the field mode's manager, processes the request at once and
// switches the field ambience off. False, with a log line naming the mode, when no field mode is
// there to push it or the manager could not build it: the caller then ends at once.
bool pushFieldMode(const GAMEMODE_CREATE_DATA& data, const char* what);
// A mode of the type is on layer 0.
bool isFieldModeOpen(int32_t type);
// The field mode as the calling mode a request names.
int64_t callingFieldMode();
void drawFieldWorld();

} // namespace fmstates
