// Part visibility driven by animation.
#include "ambrix/model/PartVisibilityBinding.h"

namespace ambrix {

// Shows or hides one named part of a model from an animated value: bind resolves the part's index,
// update samples the track into visible, and apply passes the result to the model.
void PartVisibilityBinding::bind(AXModelBase* boundModel, const std::string& partName) {
    model = boundModel;
    name = partName;
    partIndex = model != nullptr ? model->findSubModel(name.c_str()) : -1;
}

bool PartVisibilityBinding::update() {
    // Track 0 counts as no track here, so visible keeps its last value.
    if (trackIndex <= 0 || model == nullptr)
        return visible;
    const vxgl::CModelObject* object = model->getCurrentModelObject();
    const float value = object != nullptr ? object->getAnimatedValue(trackIndex) : 0.0f;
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
    model->setSubModelVisible(visible || forced, partIndex);
}

} // namespace ambrix
