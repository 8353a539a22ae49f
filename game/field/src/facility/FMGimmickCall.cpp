// The call gimmick.
#include "field/facility/FMGimmickCall.h"

#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"

// Looks up the character named by parameter 0 on each update and is enabled and active only while
// it is found; both are set before the base update runs.
void FMGimmickCall::update(float dt) {
    const int32_t* p = getParameters();
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    const bool present = p != nullptr && characters != nullptr && characters->findByCharaId(p[0]) != nullptr;
    setEnabled(present);
    setActive(present, false);
    FMGimmickBase::update(dt);
}
