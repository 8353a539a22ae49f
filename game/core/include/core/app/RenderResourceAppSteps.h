// The shared render resources as application steps: made by the utility-shader step of the
// resource loading (after the shader table) and released by its finalisation counterpart.
#pragma once

#include "ambrix/shader/RenderResources.h"

// What the creation made, kept for the run record after the resources are gone.
const ambrix::RenderResourceSummary& getRenderResourceStepSummary();
void installRenderResourceAppSteps();
