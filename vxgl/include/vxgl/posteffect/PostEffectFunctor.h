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
class CPostEffect;
class CPostEffectParamContainer;
class CPostEffectShader;
class CPostEffectTextureCreator;
class CPostEffectTextureList;

inline constexpr int32_t kPostEffectUnsetIndex = 0x7FFFFFFF;
inline constexpr uint8_t kPostEffectUnsetOption = 0xFF;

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
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package) override;
    // The full-screen pass. The pass code that draws it is not part of the library yet, so render
    // draws nothing and answers true (the run goes on to post-render).
    virtual bool render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                        CPostEffectShader* package) {
        return true;
    }
    virtual bool preRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                           CPostEffectShader* package) {
        return true;
    }
    virtual bool postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                            CPostEffectShader* package) {
        return true;
    }
};

class CBrightnessAndContrastFunctor : public CPostEffectFunctorDefault {};
class CImageBasedColorCorrectFunctor : public CPostEffectFunctorDefault {};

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
class CPostEffectFunctorMRT : public CPostEffectFunctorDefault {
public:
    static constexpr uint32_t kMaxTargets = 4;
    // A count outside 1-4 is refused: the count stays 0 and the pass does nothing.
    void setArguments(const void* arguments) override;
    bool preRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) override {
        return m_targetCount != 0;
    }
    uint32_t getTargetCount() const { return m_targetCount; }
    int32_t getTargetKey(uint32_t i) const { return i < kMaxTargets - 1 ? m_keys[i] : kPostEffectUnsetIndex; }

protected:
    uint32_t m_targetCount = 0;
    int32_t m_keys[kMaxTargets - 1] = {kPostEffectUnsetIndex, 0, 0};
    // The colour write masks of targets 0-3, kept while the pass writes all four.
    uint32_t m_savedWriteMasks[kMaxTargets] = {};
};

class CPostEffectFunctorDOFMerge : public CPostEffectFunctorDefault {
public:
    ~CPostEffectFunctorDOFMerge() override;

protected:
    uint32_t m_value = 0;
    CResource* m_held[2] = {};
};

class CPostEffectFunctorMGF : public CPostEffectFunctorDefault {
public:
    static constexpr int kLevels = 21;
    ~CPostEffectFunctorMGF() override;

private:
    struct Level {
        CResource* held[2];
        uint8_t extra[8];
    };
    Level m_levels[kLevels] = {};
};

class CPostEffectFunctorRenderStarBase : public CPostEffectFunctorDefault {};
class CPostEffectFunctorRenderLensFlare : public CPostEffectFunctor {};
class CPostEffectFunctorRenderAnamorphicStarBase : public CPostEffectFunctorDefault {};
class CPostEffectFunctorRenderHexDOFBase : public CPostEffectFunctorDefault {};

} // namespace vxgl
