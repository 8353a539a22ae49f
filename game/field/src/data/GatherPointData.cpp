// The field's gather-point data holder.
#include "field/data/GatherPointData.h"

// Supplies FieldTransition with a factory for the gather holder and finds that holder again,
// giving null if it has another type.
std::unique_ptr<FieldTransition::GatherHolder> GatherPointData::create() { return std::make_unique<GatherPointData>(); }

GatherPointData* GatherPointData::find() { return dynamic_cast<GatherPointData*>(FieldTransition::getGatherHolder()); }

void GatherPointData::install(bool on) { FieldTransition::setGatherHolderFactory(on ? &GatherPointData::create : nullptr); }
