// Moves a loaded model's data table and all the data its records point at into one block of heap
// kind 1, so a model's many small pieces become one allocation.
#pragma once

#include "vxgl/model/ModelData.h"

// Builds the block, points the model at the moved table and stores the block in *slot. Answers
// false (and changes nothing) when the model has no table or heap kind 1 has no room.
bool consolidateModelTable(vxgl::CModelData* model, void** slot);
// Frees a block made by consolidateModelTable into heap kind 1 and clears the slot.
void releaseConsolidatedTable(void** slot);
