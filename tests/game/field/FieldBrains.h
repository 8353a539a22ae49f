// While it lives, field characters get the field's brains, as they do while the field mode runs
// (the mode installs the maker); it takes the maker back as it goes.
#pragma once

#include "field/brain/FMBrainFactory.h"
#include "field/character/FMICharacter.h"

namespace fieldtest {

struct FieldBrains {
    FieldBrains() { FMICharacter::setBrainFactory(&makeFieldBrain); }
    ~FieldBrains() { FMICharacter::setBrainFactory(nullptr); }
    FieldBrains(const FieldBrains&) = delete;
    FieldBrains& operator=(const FieldBrains&) = delete;
};

} // namespace fieldtest
