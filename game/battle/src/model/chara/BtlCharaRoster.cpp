// The models a skill's effect file names by reference.
#include "battle/model/chara/BtlCharaRoster.h"

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"

// Returns a lookup that turns a number into a model, giving null for numbers from 10002 up, a
// missing battle or roster, or an unresolved character. The roster is fetched on each call, so the
// battle must outlive the returned function.
std::function<Chara*(int32_t)> BtlCharaRoster::referenceModels(const BattleContext* battle) {
    return [battle](int32_t number) -> Chara* {
        const BtlCharaRoster* charas = battle != nullptr ? battle->getCharaRoster() : nullptr;
        if (number >= 10002 || charas == nullptr)
            return nullptr;
        const BtlChara* chara = charas->resolveSpecialId(number);
        return chara != nullptr ? chara->getModel() : nullptr;
    };
}
