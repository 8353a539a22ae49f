// Post-effect functors: the per-pass operations of a post-effect package. This header holds their
// base and the twelve built-in functor types that the post-effect system can create by type id;
// what each functor does belongs to the post-effect system.
#pragma once

namespace vxgl {

class CPostEffectFunctor {
public:
    virtual ~CPostEffectFunctor() = default;
};

class CPostEffectFunctorDefault : public CPostEffectFunctor {};
class CPostEffectFunctorDOFMerge : public CPostEffectFunctor {};
class CPostEffectFunctorMGF : public CPostEffectFunctor {};
class CPostEffectFunctorOnce : public CPostEffectFunctor {};
class CPostEffectFunctorSwitchTex : public CPostEffectFunctor {};
class CPostEffectFunctorRenderStarBase : public CPostEffectFunctor {};
class CBrightnessAndContrastFunctor : public CPostEffectFunctor {};
class CImageBasedColorCorrectFunctor : public CPostEffectFunctor {};
class CPostEffectFunctorMRT : public CPostEffectFunctor {};
class CPostEffectFunctorRenderLensFlare : public CPostEffectFunctor {};
class CPostEffectFunctorRenderAnamorphicStarBase : public CPostEffectFunctor {};
class CPostEffectFunctorRenderHexDOFBase : public CPostEffectFunctor {};

} // namespace vxgl
