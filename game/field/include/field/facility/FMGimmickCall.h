// A spot bound to a character (P0): it is there exactly while that character is on the map. The
// manager starts the conversation with the character itself when the player accepts the prompt.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickCall : public FMGimmickBase {
public:
    using FMGimmickBase::FMGimmickBase;
    void update(float dt) override;
};
