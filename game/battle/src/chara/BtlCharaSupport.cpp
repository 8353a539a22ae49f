// The support member's body.
#include "battle/chara/BtlCharaSupport.h"

#include "event/chara/CharaRegistry.h"

// Starts motion 0 and sets the color's alpha to 0 once the model has loaded; the ready mark
// prevents a repeat, and the result tells whether the model is loaded.
bool BtlCharaSupport::setupModel() {
    Chara* model = getModel();
    if (model == nullptr)
        return false;
    const bool loaded = model->isLoaded();
    if (!loaded || isModelReady())
        return loaded;
    model->playMotion(0, -1, 0.0f, false);
    model->setColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    setModelReady(true);
    return true;
}
