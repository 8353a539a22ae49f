// Moves a loaded model's data table and all the data its records point at into one block of heap
// kind 1, so a model's many small pieces become one allocation. A framework model does this for
// the material parameter table of each of its model objects once it has loaded, so parameter
// changes of one model write into its own copy and never into the shared model data.
#pragma once

#include "vxgl/model/ModelData.h"

namespace ambrix {
class AXModelBase;
} // namespace ambrix

// Builds the block, points the model at the moved table and stores the block in *slot. Answers
// false (and changes nothing) when the model has no table or heap kind 1 has no room.
bool consolidateModelTable(vxgl::CModelData* model, void** slot);
// Frees a block made by consolidateModelTable into heap kind 1 and clears the slot.
void releaseConsolidatedTable(void** slot);
// Copies the tables of the model's three main model objects (into its material copy slots) and of
// every sub-model (into the entry's slot); objects without model data are skipped.
void consolidateModelTables(ambrix::AXModelBase* model);
// Frees every copy (sub-models first, then the three main slots) and clears the slots.
void releaseConsolidatedTables(ambrix::AXModelBase* model);
