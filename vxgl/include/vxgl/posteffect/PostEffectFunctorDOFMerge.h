// The depth-of-field merge functor: each run fills a one-row table that maps normalised depth to
// a blur weight from the camera values in the caller's container ("texWeight"), then runs its pass
// into the alpha channel of the scene input only. Two weight textures alternate from run to run,
// so the CPU fills one while the GPU may still read the other.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

class CDX11Texture;

class CPostEffectFunctorDOFMerge : public CPostEffectFunctorDefault {
public:
    ~CPostEffectFunctorDOFMerge() override;

    // Two CPU-writable weight textures as the package describes "texWeight"; none (and true)
    // without a description. False when one cannot be made.
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    // Prepare, then the input render; after a good render the buffers flip and target 0 gets its
    // write mask back.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;

    int32_t getBufferIndex() const { return m_bufferIndex; }
    CDX11Texture* getWeightTexture(int32_t i) const { return i == 0 || i == 1 ? m_weights[i] : nullptr; }

protected:
    // Fills the current weight table and sets target 0 to write alpha only.
    bool prepare(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package);
    bool fillWeights(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                     CPostEffectShader* package, CDX11Texture* weights);
    // The list's "INPUT_SCENE" texture; null when the list has none.
    CDX11Texture* sceneInput() const;
    // The default pass into the list's "INPUT_SCENE" texture, without clearing it.
    bool renderInput(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                     CPostEffectShader* package);

    int32_t m_bufferIndex = 0;
    CDX11Texture* m_weights[2] = {};
    uint8_t m_savedMask[2] = {};
};

} // namespace vxgl
