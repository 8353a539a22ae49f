// The support member's body.
#include "battle/model/chara/BtlCharaSupport.h"

#include "event/chara/CharaRegistry.h"

bool BtlCharaSupport::setupModel() {
    Chara* model = getModel();
    if (model == nullptr)
        return false;
    const bool loaded = model->isLoaded();
    if (!loaded || isModelReady())
        return loaded;
    // A body made while the battle's presentation was suspended joins the battle's scene now, and
    // gets its effect slots and follow node for the support attack's effects.
    joinScene();
    model->completeSetup();
    // The idle motion when the body has one; no scale or visibility of its own is set.
    int32_t step = 0;
    const int32_t idle = getBattleMotion(0, step);
    if (idle != -1)
        model->playMotion(idle, -1, 0.0f, false);
    model->setColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    setModelReady(true);
    return true;
}
