// Part visibility driven by animation.
#include "ambrix/Model/PartVisibilityBinding.h"

namespace ambrix {

// Looks a part up by name once, then turns an animated value into a visible flag that apply hands
// to the model, so bind comes first and update precedes apply.
void PartVisibilityBinding::bind(AXModelBase* boundModel, const std::string& partName) {
    model = boundModel;
    name = partName;
    partIndex = model != nullptr ? model->findPart(name.c_str()) : -1;
}

bool PartVisibilityBinding::update() {
    // Without a positive track the flag keeps its last value.
    if (trackIndex <= 0 || model == nullptr)
        return visible;
    const float value = model->animatedValue(trackIndex);
    if (forced) {
        visible = true;
        return true;
    }
    visible = value >= kVisibleThreshold;
    return visible;
}

void PartVisibilityBinding::apply() {
    if (partIndex < 0 || model == nullptr)
        return;
    model->setPartVisible(visible || forced, partIndex);
}

} // namespace ambrix
