// The creators of the project's own post-effect functors (vxgl/posteffect/PostEffectFunctorForWren.h),
// registered with the post-effect system by the framework's post-effect set-up after the built-in
// ones.
#pragma once

#include "vxgl/posteffect/PostEffectFunctorCreator.h"
#include "vxgl/posteffect/PostEffectFunctorForWren.h"

namespace ambrix {

inline constexpr int kForWrenCreatorCount = 4;
// The four creators in registration order (DOF merge, hexagonal DOF, distant DOF, star), made on
// first use and kept until the process ends.
vxgl::IPostEffectFunctorCreator* const* getForWrenFunctorCreators();

} // namespace ambrix
