// The multi-level Gaussian filter functor: its own pass reduces the input to a chain of up to four
// half-size levels, the three passes named by option bytes 0-2 blur every level (and the full-size
// image) and copy the result out, and a last 2D pass adds the five blurred images into the output
// of the third filter pass. The shader supplies the passes; the functor the level textures, the
// loop and the sum.
#pragma once

#include <cstdint>

#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

class CDX11Texture;

class CPostEffectFunctorMGF : public CPostEffectFunctorDefault {
public:
    static constexpr int kLevels = 4;
    static constexpr int kEntries = 4 * (kLevels + 1);

    // One run of a pass: its input bound under the input key and its output under the output key.
    struct Entry {
        CDX11Texture* input;
        CDX11Texture* output;
        int32_t inputKey;
        int32_t outputKey;
    };

    ~CPostEffectFunctorMGF() override;

    // Builds the entries and the level targets (shared work targets); always true, a refused work
    // target leaves its slot empty.
    bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                    CDX11GraphicsDevice* device) override;
    // Reduction chain, filters, sum; false at the first failure, with the texture list and the pass
    // index put back.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;

    const Entry& getEntry(int i) const { return m_entries[i]; }
    CDX11Texture* getFinalOutput() const { return m_finalOutput; }

private:
    void setEntry(int i, CDX11Texture* input, CDX11Texture* output, int32_t inputKey, int32_t outputKey);
    bool isEmpty(int i) const { return m_entries[i].input == nullptr && m_entries[i].output == nullptr; }
    // Binds entry i's textures, renders pass `pass` and puts the list back.
    bool runEntry(int i, int32_t pass, CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                  CPostEffectShader* package);
    bool sum(CDX11SynergisticGraphicsContext* context);

    Entry m_entries[kEntries] = {};
    CDX11Texture* m_finalOutput = nullptr;
};

} // namespace vxgl
