// The project's own post-effect functor classes, registered with the post-effect system by the
// framework's post-effect set-up after the built-in ones. Until the deferred frame brings their
// own passes, each behaves as the built-in functor it is named after (the distant depth of field
// as the default functor).
#pragma once

#include "vxgl/posteffect/PostEffectFunctorCreator.h"
#include "vxgl/posteffect/PostEffectFunctorDOFMerge.h"
#include "vxgl/posteffect/PostEffectFunctorHexDOF.h"
#include "vxgl/posteffect/PostEffectFunctorStar.h"

namespace vxgl {

class CPostEffectFunctorDOFMergeForWren : public CPostEffectFunctorDOFMerge {};
class CPostEffectFunctorRenderHexDOFForWren : public CPostEffectFunctorRenderHexDOFBase {};
class CPostEffectFunctorRenderDistantDOFForWren : public CPostEffectFunctorDefault {};
class CPostEffectFunctorRenderStarForWren : public CPostEffectFunctorRenderStarBase {};

} // namespace vxgl

namespace ambrix {

inline constexpr int kForWrenCreatorCount = 4;
// The four creators in registration order (DOF merge, hexagonal DOF, distant DOF, star), made on
// first use and kept until the process ends.
vxgl::IPostEffectFunctorCreator* const* getForWrenFunctorCreators();

} // namespace ambrix
