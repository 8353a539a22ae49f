// Post-effect functors: the object that runs one pass of a post-effect technique. A functor is
// built in its post effect's block by a creator (PostEffectFunctorCreator.h), gets the effect's
// texture list, its technique and pass indices, option bytes and argument words during the build,
// and runs each time its technique does. The default functor runs pre-render, render and
// post-render in turn; the simple classes here change when or with which targets it runs.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CPostEffect;
class CPostEffectParamContainer;
class CPostEffectShader;
class CPostEffectTextureCreator;
class CPostEffectTextureList;

inline constexpr int32_t kPostEffectUnsetIndex = 0x7FFFFFFF;
inline constexpr uint8_t kPostEffectUnsetOption = 0xFF;

// Values the functors share: clear flags of all four channels, the additive blend word, the 2D
// pixel program that shows the texture at slot 0, and the container type codes of one float, four
// floats and one integer.
inline constexpr uint32_t kPostEffectClearAll = 15;
inline constexpr uint32_t kPostEffectAddBlend = 0x111100;
inline constexpr uint32_t kPostEffectTexturePixelProgram = 3;
inline constexpr int32_t kPostEffectTypeFloat = 21;
inline constexpr int32_t kPostEffectTypeFloat4 = 25;
inline constexpr int32_t kPostEffectTypeInteger = 42;

// Argument word i (0-3) of a functor record's argument bytes, as the float it is stored as.
float getFunctorArgument(const void* arguments, uint32_t i);
// The word truncated toward zero; values an int32 cannot hold (and NaN) give the unset key.
int32_t getFunctorArgumentKey(const void* arguments, uint32_t i);

class CPostEffectFunctor : public CResource {
public:
    ~CPostEffectFunctor() override;
    // The memory belongs to the post effect's block: only the destructor runs.
    void destroySelf() override { this->~CPostEffectFunctor(); }

    virtual bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                         CPostEffectShader* package) {
        return false;
    }
    // Once the post effect's render targets exist.
    virtual bool initialize(CPostEffect* effect, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                            CDX11GraphicsDevice* device) {
        return true;
    }
    virtual void reset() {}
    // The 40 argument bytes of the pass's functor record.
    virtual void setArguments(const void* arguments) {}

    // Holds the list (releasing the one held), stores the indices and copies the option bytes
    // that are not 0xFF.
    void setup(CPostEffectTextureList* list, int32_t technique, int32_t pass, const uint8_t* options,
               uint32_t count);
    void setTextureList(CPostEffectTextureList* list);

    CPostEffectTextureList* getTextureList() const { return m_textureList; }
    int32_t getTechniqueIndex() const { return m_techniqueIndex; }
    int32_t getPassIndex() const { return m_passIndex; }
    const uint8_t* getOptions() const { return m_options; }

protected:
    CPostEffectTextureList* m_textureList = nullptr;
    int32_t m_techniqueIndex = kPostEffectUnsetIndex;
    int32_t m_passIndex = kPostEffectUnsetIndex;
    uint8_t m_options[4] = {kPostEffectUnsetOption, kPostEffectUnsetOption, kPostEffectUnsetOption,
                            kPostEffectUnsetOption};
};

class CPostEffectFunctorDefault : public CPostEffectFunctor {
public:
    // Pre-render, render and post-render in turn, stopping at the first that fails.
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;
    // One full-screen quad of the functor's pass into the target of its target key (the current
    // target without one). False only when the pass cannot be opened.
    virtual bool render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                        CPostEffectShader* package);
    virtual bool preRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                           CPostEffectShader* package) {
        return true;
    }
    virtual bool postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                            CPostEffectShader* package) {
        return true;
    }
    // Scales the pass's sampling offsets by its target's size, or without a target texture by the
    // back buffer's (the package's size override when it has one).
    void applySamplingScale(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                            CPostEffectShader* package);

protected:
    // The steps after an opened pass: sampling scale, upload, list textures, rectangles, the
    // functor's own computation (prepareCommit), commit, draw, end. Answers the list binding's and
    // the end's results.
    bool renderOpenPass(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                        CPostEffectShader* package);
    // Runs after this run's upload, so what it writes into the container reaches the package at
    // the next run's upload.
    virtual void prepareCommit(CPostEffectParamContainer* container) {}
};

// Typed reads of a functor's arguments from the caller's container by semantic. An absent value
// leaves *out as it is and succeeds; a value of another type fails; types 21 (one float) and 42
// (one integer) copy four bytes, 25 (four floats) sixteen; other expected types leave *out and
// succeed.
bool readTypedParameter(const CPostEffectParamContainer* container, const char* semantic, int32_t type, void* out);
// One float of type 21 that must be there.
bool readFloatParameter(const CPostEffectParamContainer* container, const char* semantic, float* out);

// Turns brightness, contrast and average colour ("cBrightness", "cContrast", "cAverage") into the
// scale and offset ("ccSc", "ccOff") its pixel shader applies.
class CBrightnessAndContrastFunctor : public CPostEffectFunctorDefault {
protected:
    void prepareCommit(CPostEffectParamContainer* container) override;
};

// Turns the camera's near and far planes ("NearFar") into the depth-to-distance constants "z2w".
class CImageBasedColorCorrectFunctor : public CPostEffectFunctorDefault {
protected:
    void prepareCommit(CPostEffectParamContainer* container) override;
};

// Runs on the first execution after construction or reset only.
class CPostEffectFunctorOnce : public CPostEffectFunctorDefault {
public:
    void reset() override { m_done = false; }
    bool preRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) override {
        return !m_done;
    }
    bool postRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) override {
        m_done = true;
        return true;
    }
    bool isDone() const { return m_done; }

private:
    bool m_done = false;
};

// After every run, exchanges the container's render targets of keys A and B (arguments 0 and 1).
class CPostEffectFunctorSwitchTex : public CPostEffectFunctorDefault {
public:
    void reset() override { m_switched = false; }
    void setArguments(const void* arguments) override;
    bool postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                    CPostEffectShader* package) override;
    int32_t getKeyA() const { return m_keyA; }
    int32_t getKeyB() const { return m_keyB; }
    bool isSwitched() const { return m_switched; }

private:
    int32_t m_keyA = kPostEffectUnsetIndex;
    int32_t m_keyB = kPostEffectUnsetIndex;
    bool m_switched = false;
};

// Writes up to four targets at once: argument 0 the count, arguments 1-3 the further target keys.
// While the pass draws, the further targets take target 0's write mask; they get their own back
// after it.
class CPostEffectFunctorMRT : public CPostEffectFunctorDefault {
public:
    static constexpr uint32_t kMaxTargets = 4;
    // A count outside 1-4 is refused: the count stays 0 and the pass does nothing.
    void setArguments(const void* arguments) override;
    bool preRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                   CPostEffectShader* package) override;
    // Every target must exist (with one target, as the default functor: the current target).
    bool render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* package) override;
    bool postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                    CPostEffectShader* package) override;
    uint32_t getTargetCount() const { return m_targetCount; }
    int32_t getTargetKey(uint32_t i) const { return i < kMaxTargets - 1 ? m_keys[i] : kPostEffectUnsetIndex; }

protected:
    uint32_t m_targetCount = 0;
    int32_t m_keys[kMaxTargets - 1] = {kPostEffectUnsetIndex, 0, 0};
    // Colour-channels byte and alpha byte of targets 0-3 before the pass.
    uint8_t m_savedMasks[kMaxTargets][2] = {};
};

// The list's texture of key, or null (no list, a negative or unset key, no entry).
CDX11Texture* findListTexture(const CPostEffectTextureList* list, int32_t key);

// Requests count shared work targets with the size, format and sample count of model into slots
// (each held, the one there released); false when model is null or a target is refused.
bool requestWorkTargets(CPostEffectTextureCreator* creator, const CDX11Texture* model, CDX11Texture** slots,
                        uint32_t count);
void releaseWorkTargets(CDX11Texture** slots, uint32_t count);

// Colour-channels byte (bits 0-2) and alpha byte of a target's write mask as the context tracks it.
void getTrackedWriteMask(const CDX11SynergisticGraphicsContext* context, uint32_t target, uint8_t mask[2]);
// Colour channels all on when mask[0] is not 0 (else off) and alpha as mask[1]; recorded only when
// it differs from what the context tracks.
void putWriteMask(CDX11SynergisticGraphicsContext* context, uint32_t target, const uint8_t mask[2]);

} // namespace vxgl
