// The shader state manager's reader that only tests call: a system block's description (null
// outside the blocks).
#include "ShaderStateManagerRecords.h"

namespace vxgl {

using namespace shaderstaterecords;

const S_PARAM_SET_DESC* CShaderStateManager::getSystemDescription(int block) {
    return block >= 0 && block < kSystemBlockCount ? &kSystemDescriptions[block] : nullptr;
}

} // namespace vxgl
