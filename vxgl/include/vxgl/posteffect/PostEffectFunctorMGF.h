// The multi-level Gaussian filter functor: its own pass reduces the input to a chain of up to four
// half-size levels, the three passes named by option bytes 0-2 blur every level (and the full-size
// image) and copy the result out, and a last 2D pass adds the five blurred images into the output
// of the third filter pass. The shader supplies the passes; the functor the level textures, the
// loop and the sum. Over an 8-bit output with all five images made (the first of the output's
// size), the sum is one draw of the level-sum program, which writes what the five additive fills
// would.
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
    // Whether the sum may be the one draw of the level-sum program where it applies (on by
    // default; off, the five additive fills always run, as benches compare them).
    void setSumInOneDraw(bool on) { m_sumInOneDraw = on; }
    CDX11Texture* getFinalOutput() const { return m_finalOutput; }

private:
    void setEntry(int i, CDX11Texture* input, CDX11Texture* output, int32_t inputKey, int32_t outputKey);
    bool isEmpty(int i) const { return m_entries[i].input == nullptr && m_entries[i].output == nullptr; }
    // Binds entry i's textures, renders pass `pass` and puts the list back.
    bool runEntry(int i, int32_t pass, CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                  CPostEffectShader* package);
    bool sum(CDX11SynergisticGraphicsContext* context);
    // The one draw of the sum, when the program, all five images, an 8-bit output and a first
    // image of the output's size are there; false, with nothing drawn, otherwise.
    // Binds a level to a pixel slot for the sum.
    void bindLevel(CDX11SynergisticGraphicsContext* context, uint32_t slot, CDX11Texture* level) const;
    bool sumInOneDraw(CDX11SynergisticGraphicsContext* context, const int32_t area[4], const float source[4]);

    Entry m_entries[kEntries] = {};
    CDX11Texture* m_finalOutput = nullptr;
    bool m_sumInOneDraw = true;
};

} // namespace vxgl
