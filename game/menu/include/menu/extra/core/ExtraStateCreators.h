// The states of the extras that the menus open but do not define (the galleries, the model viewer
// and the rooms). Each is installed here by the code that defines it; the menus ask for a state
// by kind, and a kind without a creator opens nothing.
#pragma once

#include <cstdint>

class ExtraCore;
class ExtraStateBase;

enum ExtraStateKind : int32_t {
    EXTRA_STATE_WALL = 0,  // argument: the wallpaper category 0..4
    EXTRA_STATE_MOVIE = 1,
    EXTRA_STATE_MODEL = 2,
    EXTRA_STATE_MUSIC = 3,
    EXTRA_STATE_VOICE = 4,
    EXTRA_STATE_KIND_COUNT = 5,
};

// Makes the state with createGameObject; null when it cannot.
using ExtraStateCreator = ExtraStateBase* (*)(ExtraCore& core, int32_t argument);

// Installs (null: removes) the creator of a kind; nothing for a kind outside the table.
void setExtraStateCreator(int32_t kind, ExtraStateCreator creator);
ExtraStateCreator getExtraStateCreator(int32_t kind);
// The new state of that kind, not yet pushed; null without a creator.
ExtraStateBase* createExtraState(int32_t kind, ExtraCore& core, int32_t argument);
