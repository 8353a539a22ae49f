// Process-wide values handed to the field-map mode across mode changes: the mode that sets one
// is usually gone before the field mode reads it. Today the field start kind; the field change
// request, the pending field action, the map name, the member marks and the record list join it
// as their users are built.
#pragma once

#include <cstdint>

enum FieldStartKind : int32_t {
    FIELD_START_NONE = -1,
    FIELD_START_LOADED = 0,
    FIELD_START_NEW_GAME = 1,
    FIELD_START_STARTED = 2,
    FIELD_START_LOADED_CLEAR_DATA = 3,
};

namespace FieldTransition {

// How the next field mode starts (FIELD_START_NONE at program start; no reset touches it).
void setStartKind(int32_t kind);
int32_t getStartKind();

} // namespace FieldTransition
