// The alpha-threshold row of the depth-only shaders.
#include "vxgl/material/WriteDepthShader.h"

namespace vxgl {

namespace {

const S_PARAM_ROW_DESC kWriteDepthRows[] = {{"atest", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0}};

} // namespace

const S_PARAM_ROW_DESC* getWriteDepthRows() { return kWriteDepthRows; }

} // namespace vxgl
