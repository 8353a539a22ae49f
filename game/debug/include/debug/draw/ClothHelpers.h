// Debug helpers on a model's cloth: fixed tuning overrides with a skirt's rows closed into rings,
// and switching the objects' collider groups of kind 1 on and off. Nothing in the running game
// calls them.
#pragma once

#include <cstdint>

namespace vxgl {
class ClothObjectSet;
class CClothObject;
class IModelAttachment;
} // namespace vxgl

// The first cloth sheet gets gravity 3, bends 1 and 1, shear 2, stretch limit 10, slide 1, noise
// amplitude 2 and frequency 1 and loop relaxation 0.5, and its 6 rows of 10 points are joined into
// rings; the first Verlet cloth gets gravity 1, diagonal stiffness 2, lower azimuth 1, elevation
// gain 2 and slide 1. The words go into the objects' records, which they then read again. A set
// without such objects is left alone.
void overrideClothParameters(vxgl::ClothObjectSet* set);
template <class Model> void overrideClothParameters(Model* model) {
    overrideClothParameters(model != nullptr ? model->getClothObjectSet() : nullptr);
}

// For each of `rows` rows of `columns` points: the first point's left link becomes the last point,
// the last point's right link the first, and the last point's right rest length their distance.
// False, with nothing written, when the rows pass the sheet's points.
bool joinRowEnds(vxgl::CClothObject* object, uint32_t columns, uint32_t rows);

// Every object of the cloth, ponytail, Verlet cloth, Verlet ponytail and skinned cloth lists: on
// adds its collider groups of kind 1 placed by the model, off removes them. A null set does nothing.
void enableClothObjects(vxgl::ClothObjectSet* set, vxgl::IModelAttachment* model, bool on);
template <class Model> void enableClothObjects(Model* model, bool on) {
    if (model != nullptr)
        enableClothObjects(model->getClothObjectSet(), model, on);
}
