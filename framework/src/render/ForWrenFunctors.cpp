// The project's functor creators.
#include "ambrix/render/ForWrenFunctors.h"

namespace ambrix {

// The four creators are function-local statics, built once on the first call and alive until the
// program ends, so the returned array and its pointers stay valid and no caller deletes them.
// initializeFrameworkPostEffects registers kForWrenCreatorCount entries in array order, so the
// count and the initialiser list must change together.
vxgl::IPostEffectFunctorCreator* const* getForWrenFunctorCreators() {
    static vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorDOFMergeForWren> dofMerge(
        "PostEffectFunctorDOFMergeForWren");
    static vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorRenderHexDOFForWren> hexDof(
        "PostEffectFunctorRenderHexDOFForWren");
    static vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorRenderDistantDOFForWren> distantDof(
        "PostEffectFunctorRenderDistantDOFForWren");
    static vxgl::CPostEffectFunctorCreator<vxgl::CPostEffectFunctorRenderStarForWren> star(
        "PostEffectFunctorRenderStarForWren");
    static vxgl::IPostEffectFunctorCreator* const creators[kForWrenCreatorCount] = {&dofMerge, &hexDof, &distantDof,
                                                                                    &star};
    return creators;
}

} // namespace ambrix
