// The field's gather-point data holder. The hand-over values (core/gamemode/FieldTransition.h)
// make and initialise one at every reset and free it at release, through the factory the field
// installs with its application steps (field/mode/FieldAppSteps.h); without the field installed
// the hand-over values keep their own empty holder.
#pragma once

#include <memory>

#include "core/gamemode/FieldTransition.h"

class GatherPointData final : public FieldTransition::GatherHolder {
public:
    // The factory the field installs: a fresh, uninitialised holder.
    static std::unique_ptr<FieldTransition::GatherHolder> create();
    // The holder the hand-over values keep now, null when there is none or it is not the field's.
    static GatherPointData* find();
    // Installs (true) or removes (false) the field's factory.
    static void install(bool on);
};
