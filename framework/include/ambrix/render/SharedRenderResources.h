// The shadow-map machinery every scene shares, made once at start-up and destroyed at shut-down:
// the scene's cascaded shadow mapper with its four pairs of 2,048 x 2,048 targets (a depth target
// and a colour target per cascade, owned here and lent to the mapper), a single plain shadow
// mapper for the light-propagation passes, and the per-cascade biases taken from the
// environment's shadow-map block. The render manager hands it each new environment and records
// the shadow pass's render states through it; everyone else reads the mappers.
//
// Start-up and shut-down run on the game thread, setEnvironment and setShadowPassStates on the
// render path; the instance takes no lock.
#pragma once

#include <cstdint>

namespace vxgl {
class CCascadeLSPShadowMapper;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CShaderStateManager;
class CShadowMapper;
} // namespace vxgl

namespace ambrix {

struct EnvData;
struct EnvShadowMap;

class SharedRenderResources {
public:
    static constexpr uint32_t kCascades = 4;
    static constexpr uint32_t kTargetSize = 2048;
    // Texture format codes of the targets: a depth format and a single-channel float colour format.
    static constexpr int32_t kDepthFormat = 2;
    static constexpr int32_t kColourFormat = 78;
    // Codes above this name no format: that set of targets is not made.
    static constexpr int32_t kLastFormatCode = 112;
    // The caster pass's alpha-test threshold.
    static constexpr float kAlphaThreshold = 100.0f / 255.0f;

    SharedRenderResources() = default;
    ~SharedRenderResources();
    SharedRenderResources(const SharedRenderResources&) = delete;
    SharedRenderResources& operator=(const SharedRenderResources&) = delete;

    // Takes a reference on the shader state manager (made when there is none yet) and creates
    // both mappers. The answer is whether the cascade mapper was made; a failure leaves the
    // member null.
    bool initialize();
    // The eight 2,048 x 2,048 targets (four depth, then four colour), then attachTargets. The
    // first target that cannot be made stops the creation: false, nothing is attached and what was
    // made stays for releaseTargets. The argument is not read.
    bool createTargets(int32_t unused = 0);
    // The same with sizes of their own per cascade and two format codes (a code above 112 skips
    // that set); the address fields of the depth set's samplers are cleared at the end.
    bool createTargets(const uint32_t widths[kCascades], const uint32_t heights[kCascades], int32_t depthFormat,
                       int32_t colourFormat);
    // Lends the four depth targets, with the colour targets as their companions, to the cascade
    // mapper; the mapper is left as it was when a target is missing.
    bool attachTargets();
    // Hands the cascade mapper four null targets.
    void detachTargets();
    // detachTargets, then releases the eight targets.
    void releaseTargets();
    // Releases both mappers, the targets (nothing when releaseTargets ran) and the reference on
    // the shader state manager.
    void finalize();

    // Remembers the environment's shadow-map block and applies it with the cascade rule.
    void setEnvironment(const EnvData* environment);
    // The erase range goes to the shader state manager, the cascades and biases to the mapper:
    // candidate splits 2 x each of the three cascade starts and 2 x the erase end (with
    // twoCascades the first three are all 2 x the second start); the first candidate always
    // starts a cascade, each later one only when it lies beyond the last accepted split, taking
    // its own pair of biases.
    void applyShadowParameters(const EnvShadowMap& block, bool twoCascades);
    // Applies the remembered block again; nothing without one.
    void reapplyShadowParameters(bool twoCascades);
    // Records the render states of the shadow pass on the context (the device's when null).
    void setShadowPassStates(int32_t unused = 0, vxgl::CDX11SynergisticGraphicsContext* context = nullptr);
    // Clears each depth target to depth 1 unless skip is set.
    void clearTargets(bool skip);

    // The cascade mapper (not counted for the caller); null before initialize or after finalize.
    vxgl::CCascadeLSPShadowMapper* getFirst() const { return m_cascade; }
    // The single mapper of the light-propagation passes.
    vxgl::CShadowMapper* getSecond() const { return m_single; }
    const EnvShadowMap* getShadowSettings() const { return m_settings; }
    // The cascades the last applied block gave, and each cascade's pair of biases.
    uint32_t getCascadeCount() const { return m_cascadeCount; }
    float getSlopeBias(uint32_t cascade) const { return cascade < kCascades ? m_slopeBiases[cascade] : 0.0f; }
    float getAccessoryBias(uint32_t cascade) const { return cascade < kCascades ? m_accessoryBiases[cascade] : 0.0f; }

private:
    vxgl::CCascadeLSPShadowMapper* m_cascade = nullptr;
    const EnvShadowMap* m_settings = nullptr;
    float m_slopeBiases[kCascades] = {};
    float m_accessoryBiases[kCascades] = {};
    vxgl::CShadowMapper* m_single = nullptr;
    vxgl::CShaderStateManager* m_stateManager = nullptr;
    uint32_t m_cascadeCount = 0;
};

// The one instance: made by createSharedRenderResources (false when it already exists or the
// allocation fails), destroyed by destroySharedRenderResources; null before and after.
bool createSharedRenderResources();
void destroySharedRenderResources();
SharedRenderResources* getSharedRenderResources();

// The targets the module owns (null when not made): depth target i and colour target i.
vxgl::CDX11Texture* getSharedShadowDepthTarget(uint32_t cascade);
vxgl::CDX11Texture* getSharedShadowColourTarget(uint32_t cascade);

} // namespace ambrix
