// The field's gathering points and their drops. The manager creates the table with the others;
// its contents arrive with the collection points.
#pragma once

#include "ambrix/core/AXSingleton.h"
#include "field/FMIData.h"

class FMDataCollect : public FMIData, public ambrix::AXSingleton<FMDataCollect> {};
