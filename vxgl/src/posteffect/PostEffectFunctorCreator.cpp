// The built-in post-effect functor creators and their table. The names are the ids' source and
// are spelled as the package files name the functors (index 7 is "Imabe", not "Image").
#include "vxgl/posteffect/PostEffectFunctorCreator.h"

#include "vxgl/posteffect/PostEffectFunctorDOFMerge.h"
#include "vxgl/posteffect/PostEffectFunctorHexDOF.h"
#include "vxgl/posteffect/PostEffectFunctorLensFlare.h"
#include "vxgl/posteffect/PostEffectFunctorMGF.h"
#include "vxgl/posteffect/PostEffectFunctorStar.h"

namespace vxgl {

namespace {

// The creators have static storage because the table below keeps their addresses for the whole run
// of the program.
CPostEffectFunctorCreator<CPostEffectFunctorDefault> s_default("PostEffectFunctorDefault");
CPostEffectFunctorCreator<CPostEffectFunctorDOFMerge> s_dofMerge("PostEffectFunctorDOFMerge");
CPostEffectFunctorCreator<CPostEffectFunctorMGF> s_mgf("PostEffectFunctorMGF");
CPostEffectFunctorCreator<CPostEffectFunctorOnce> s_once("PostEffectFunctorOnce");
CPostEffectFunctorCreator<CPostEffectFunctorSwitchTex> s_switchTex("PostEffectFunctorSwitchTex");
// The string and the class name differ here: the class ends in Base and the string does not. A
// search by name has to use the string.
CPostEffectFunctorCreator<CPostEffectFunctorRenderStarBase> s_renderStar("PostEffectFunctorRenderStar");
CPostEffectFunctorCreator<CBrightnessAndContrastFunctor> s_brightness("BrightnessAndContrast");
CPostEffectFunctorCreator<CImageBasedColorCorrectFunctor> s_colorCorrect("ImabeBasedColorCorrect");
CPostEffectFunctorCreator<CPostEffectFunctorMRT> s_mrt("PostEffectFunctorMRT");
CPostEffectFunctorCreator<CPostEffectFunctorRenderLensFlare> s_lensFlare("PostEffectFunctorRenderLensFlare");
CPostEffectFunctorCreator<CPostEffectFunctorRenderAnamorphicStarBase>
    s_anamorphicStar("PostEffectFunctorRenderAnamorphicStar");
CPostEffectFunctorCreator<CPostEffectFunctorRenderHexDOFBase> s_hexDof("PostEffectFunctorRenderHexDOF");

// The order is part of the contract, since creators are referred to by index: inserting one in the
// middle shifts those after it. The array size is fixed by the constant, so a new creator needs
// the constant raised too, and too few entries would leave null pointers at the end.
IPostEffectFunctorCreator* const kBuiltInCreators[kBuiltInPostEffectCreatorCount] = {
    &s_default,    &s_dofMerge,     &s_mgf, &s_once,      &s_switchTex,      &s_renderStar,
    &s_brightness, &s_colorCorrect, &s_mrt, &s_lensFlare, &s_anamorphicStar, &s_hexDof,
};

} // namespace

// Callers must bound their loop with kBuiltInPostEffectCreatorCount, as no length or end marker is
// returned. The entries are static objects and must not be deleted.
IPostEffectFunctorCreator* const* getBuiltInPostEffectCreators() {
    return kBuiltInCreators;
}

} // namespace vxgl
