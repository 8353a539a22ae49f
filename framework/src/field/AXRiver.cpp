// The framework river: building the river surface from the field's river records, its material
// values, its frame step and its G-buffer drawing in the deferred frame.
#include "ambrix/field/AXRiver.h"

#include <algorithm>
#include <vector>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ShaderTableLookups.h"
#include "ambrix/resource/TypedLoaders.h"
#include "ambrix/shader/RenderResources.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/water/River.h"
#include "vxgl/water/RiverShaders.h"

namespace ambrix {

namespace {

using Record = AXResourceRiver::River;

// The wave tile of a map's rivers: thread priority 3, 8 workers, waves made on the processor.
vxgl::S_PD_OCEAN_INIT_PARAMS riverInitParams() {
    vxgl::S_PD_OCEAN_INIT_PARAMS params;
    params.priority = 3;
    params.workerCount = 8;
    params.useGpu = false;
    return params;
}

// The stencil marking of river pixels: function 7, reference 8, read mask 15, pass operation 2.
constexpr uint32_t kStencilFunction = 7;
constexpr uint32_t kStencilReference = 8;
constexpr uint32_t kStencilReadMask = 15;
constexpr uint32_t kStencilPassOperation = 2;
constexpr uint32_t kRiverCullMode = 1;
// The low three 2-bit address fields of a sampler word.
constexpr uint16_t kAddressFields = 0x3F;

// Reads three consecutive words as a colour and sets the fourth value to 1, so the record needs no
// alpha of its own.
Vector4 riverColourOf(const Record& r, uint32_t word) {
    return Vector4(r.word(word), r.word(word + 1), r.word(word + 2), 1.0f);
}
Vector4 riverFourOf(const Record& r, uint32_t word) {
    return Vector4(r.word(word), r.word(word + 1), r.word(word + 2), r.word(word + 3));
}
// The two words are the x and z parts of a horizontal velocity: 2 and -1 give (2, 0, -1, 0).
Vector4 riverVelocityOf(const Record& r, uint32_t word) {
    return Vector4(r.word(word), 0.0f, r.word(word + 1), 0.0f);
}
// Raises zero and negative values to kMinimumValue, for record values that must stay positive,
// such as durations, rates and repeats.
float riverAtLeast(float value) {
    return std::max(value, AXRiver::kMinimumValue);
}

// Makes a target of the current screen size with one level, or answers null without a device or
// while the screen has no size. The caller owns the result and releases it through
// releaseRiverHeld.
vxgl::CDX11Texture* riverScreenTarget(vxgl::CDX11GraphicsDevice* device, int32_t format, bool unorderedAccess = false) {
    const int32_t width = getScreenWidth();
    const int32_t height = getScreenHeight();
    if (device == nullptr || width <= 0 || height <= 0)
        return nullptr;
    return device->createRenderTargetEx(uint32_t(width), uint32_t(height), 1, format, 0, 0, unorderedAccess, 0, false);
}

// Nulls the pointer as well as dropping the reference, so a second call does nothing and release
// can run any number of times.
template <class T> void releaseRiverHeld(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

} // namespace

AXRiver::~AXRiver() {
    release();
}

vxgl::CDX11TexContext* AXRiver::getNormalMap() const {
    return m_normalMap != nullptr ? dynamic_cast<vxgl::CDX11TexContext*>(m_normalMap->getResource())
                                  : nullptr;
}

// The textures stay owned by the river, and any index other than 0 or 1 gives null.
vxgl::CDX11Texture* AXRiver::getRefractionTexture(int32_t index) {
    return index == 0 ? m_sceneCopy : index == 1 ? m_depthCopy : nullptr;
}

// Starts by releasing everything held, including the reference to the previous resource, so a
// failed load leaves no river behind. The caller must hold its own reference to the resource it
// passes.
bool AXRiver::load(AXResourceRiver* resource) {
    release();
    if (resource == nullptr || resource->rivers.empty())
        return false;
    const uint32_t riverCount = uint32_t(resource->rivers.size());
    // All rivers' points go into one flat array, with counts telling where each river ends: rivers
    // of 3 and 2 points give counts {3, 2} and five points, the fourth being the second river's
    // first.
    std::vector<uint32_t> counts;
    std::vector<vxgl::S_FLOAT_VECTOR4> points;
    counts.reserve(riverCount);
    for (const Record& record : resource->rivers) {
        counts.push_back(record.pointCount);
        for (uint32_t p = 0; p < record.pointCount; ++p)
            points.emplace_back(record.points[p][0], record.points[p][1], record.points[p][2],
                                record.points[p][3]);
    }
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    // One surface is built for all rivers, and its level distance comes from the first record
    // alone.
    m_river = vxgl::CRiver::CreateRiver(
        device, getHeapByKind(HEAP_KIND_VXGL_SYSTEM), kGridU, kGridV, kTileSize, kTileSize, kWavePeriod,
        kLevelCount, resource->rivers[0].word(AXResourceRiver::kLevelDistance), kRingSize, riverInitParams(),
        points.data(), uint32_t(points.size()), counts.data(), riverCount);
    if (m_river == nullptr)
        return false;
    m_river->EnableVertexUV(true);
    m_river->setLayer1FollowsWind(true);
    m_river->setScrollingTexture(true);

    // The wave normal map, waited for; a missing one leaves the river without a normal map.
    releaseRiverHeld(m_normalMap);
    m_normalMap = loadTexture(kNormalMapPath, kFieldLoadChannel, -1);
    if (m_normalMap != nullptr)
        m_normalMap->waitUntilSettled();

    // The shader and screen targets are made before applyResource, which hands the normal map and
    // both copies to the river.
    replaceShader();
    m_sceneCopy = riverScreenTarget(device, kSceneCopyFormat);
    m_depthCopy = riverScreenTarget(device, kDepthCopyFormat);
    // The river's lighting program loads its indirect light as a storage image.
    m_indirectTarget = riverScreenTarget(device, kIndirectFormat, true);
    if (m_indirectTarget != nullptr) {
        vxgl::S_TEXTURE_DATA& data = m_indirectTarget->getData();
        // Clears the low six bits and keeps the rest, so 0xFF becomes 0xC0. The complement is
        // computed as an int, hence the cast back to 16 bits.
        data.setSamplerWord(uint16_t(data.getSamplerWord() & ~kAddressFields));
    }
    applyResource(resource);
    return true;
}

// Only stores the function; it takes effect at the next replaceShader, which load also calls. A
// null lookup goes back to findResourceByName.
void AXRiver::setShaderLookup(ShaderLookup lookup) {
    m_lookup = lookup;
}

// Can be called on its own to fetch the shader again. If nothing is found, or the resource is no
// shader, m_shader becomes null and renderGBuffer draws nothing.
void AXRiver::replaceShader() {
    vxgl::CResource* found = m_lookup != nullptr ? m_lookup(kShaderName) : findResourceByName(kShaderName);
    vxgl::CShader* shader = dynamic_cast<vxgl::CShader*>(found);
    // The new reference is taken before the old one is dropped, because the lookup may return the
    // very shader already held, which could otherwise be destroyed in between.
    if (shader != nullptr)
        shader->addRef();
    releaseRiverHeld(m_shader);
    m_shader = shader;
}

// The surface has a single normal map, so its values come from the first record whatever the
// number of rivers. A repeat of 4 with factors 0.5 and 2 gives 2 and 8. Without a record all three
// stay 1.
void AXRiver::normalMapValues(float& repeatX, float& repeatZ, float& framesPerSecond) const {
    repeatX = repeatZ = framesPerSecond = 1.0f;
    if (m_resource == nullptr || m_resource->rivers.empty())
        return;
    const Record& first = m_resource->rivers[0];
    const float repeat = first.word(AXResourceRiver::kNormalRepeat);
    framesPerSecond = riverAtLeast(first.word(AXResourceRiver::kNormalMapRate));
    repeatX = riverAtLeast(repeat * first.word(AXResourceRiver::kRepeatFactorX));
    repeatZ = riverAtLeast(repeat * first.word(AXResourceRiver::kRepeatFactorZ));
}

void AXRiver::applyResource(AXResourceRiver* resource) {
    // The resource is kept before the values are applied because normalMapValues, used further
    // down, reads m_resource. Passing the resource already held applies its values again without
    // touching its count; passing null only drops the held one.
    if (resource != m_resource) {
        if (resource != nullptr)
            resource->addRef();
        releaseRiverHeld(m_resource);
        m_resource = resource;
    }
    if (m_river == nullptr || resource == nullptr || resource->rivers.empty())
        return;
    using W = AXResourceRiver;
    const Record& first = resource->rivers[0];
    // These setters take no river index: the level, waves, blending and colour scale are shared by
    // the whole surface and follow the first record.
    m_river->setScalar5(first.word(W::kScalar5));
    m_river->setWaterLevel(first.word(W::kWaterLevel));
    m_river->setWaveParameters(riverVelocityOf(first, W::kWindX), first.word(W::kAmplitude),
                               first.word(W::kSpectrum1), first.word(W::kSpectrum3),
                               first.word(W::kSpectrum2), true);
    m_river->setBlendDuration(riverAtLeast(first.word(W::kBlendDuration)));
    m_river->setLevelDistance(first.word(W::kLevelDistance));
    // The record keeps the colour scale's fourth value first.
    m_river->setSurfaceColorScale(
        Vector4(first.word(W::kSurfaceColorScale + 1), first.word(W::kSurfaceColorScale + 2),
                first.word(W::kSurfaceColorScale + 3), first.word(W::kSurfaceColorScale)));

    auto reflectance = [](const Record& r) {
        return Vector4(r.word(W::kReflectance), r.word(W::kReflectance + 1), r.word(W::kReflectance + 2),
                       0.0f);
    };
    // Every map's rivers form one several-river surface, whose draw copies each river's own record
    // over the shared fields; a single record therefore goes to river 0's record as well, or its
    // values would be replaced by the record's defaults at the first draw.
    auto material = [this, &reflectance](uint32_t i, const Record& r) {
        m_river->setColorV(i, riverColourOf(r, W::kColorV));
        m_river->setColorH(i, riverColourOf(r, W::kColorH));
        m_river->setDiffuseColor(i, riverColourOf(r, W::kDiffuse));
        m_river->setExtraValues(i, riverFourOf(r, W::kExtraValues));
        m_river->setRefractiveIndex(i, riverAtLeast(r.word(W::kRefractiveIndex)));
        m_river->setTransparency(i, r.word(W::kTransparency));
        // Term A may be exactly 0 and is only kept from going negative, whereas term B and the
        // refractive index must stay at or above kMinimumValue.
        m_river->setReflectionTermA(i, std::max(r.word(W::kReflectionTermA), 0.0f));
        m_river->setReflectionTermB(i, riverAtLeast(r.word(W::kReflectionTermB)));
        m_river->setAlbedo(i, riverFourOf(r, W::kAlbedo));
        m_river->setReflectance(i, reflectance(r));
        m_river->setSurfaceAlpha(i, r.word(W::kSurfaceAlpha));
    };
    // A single record is written to the shared fields first and then, if river 0 has parameters of
    // its own, to those too. This branch sets no layer wraps.
    if (resource->rivers.size() < 2) {
        m_river->setColorV(riverColourOf(first, W::kColorV));
        m_river->setColorH(riverColourOf(first, W::kColorH));
        m_river->setDiffuseColor(riverColourOf(first, W::kDiffuse));
        m_river->setExtraValues(riverFourOf(first, W::kExtraValues));
        m_river->setRefractiveIndex(riverAtLeast(first.word(W::kRefractiveIndex)));
        m_river->setTransparency(first.word(W::kTransparency));
        m_river->setReflectionTermA(std::max(first.word(W::kReflectionTermA), 0.0f));
        m_river->setReflectionTermB(riverAtLeast(first.word(W::kReflectionTermB)));
        m_river->setAlbedo(riverFourOf(first, W::kAlbedo));
        m_river->setReflectance(reflectance(first));
        m_river->setSurfaceAlpha(first.word(W::kSurfaceAlpha));
        m_river->setLayer1Velocity(riverVelocityOf(first, W::kLayer1VelocityX));
        m_river->setLayer2Velocity(riverVelocityOf(first, W::kLayer2VelocityX));
        if (m_river->getRiverParameters(0) != nullptr) {
            material(0, first);
            m_river->setLayer1Velocity(0, riverVelocityOf(first, W::kLayer1VelocityX));
            m_river->setLayer2Velocity(0, riverVelocityOf(first, W::kLayer2VelocityX));
        }
    } else {
        // Record i belongs to river i, because load passed the points and counts in the same
        // order.
        for (uint32_t i = 0; i < uint32_t(resource->rivers.size()); ++i) {
            const Record& r = resource->rivers[i];
            const float repeat = r.word(W::kNormalRepeat);
            material(i, r);
            m_river->setLayer1Wrap(i, riverAtLeast(r.word(W::kWrapX1)), riverAtLeast(r.word(W::kWrapZ1)));
            m_river->setLayer1Velocity(i, riverVelocityOf(r, W::kLayer1VelocityX));
            // Layer 2 wraps by the same product normalMapValues forms, but from each river's own
            // record. The limit applies to the product: 3 and 0.5 give 1.5, while a repeat of 0
            // gives kMinimumValue.
            m_river->setLayer2Wrap(i, riverAtLeast(repeat * r.word(W::kRepeatFactorX)),
                                   riverAtLeast(repeat * r.word(W::kRepeatFactorZ)));
            m_river->setLayer2Velocity(i, riverVelocityOf(r, W::kLayer2VelocityX));
        }
    }
    if (vxgl::CDX11TexContext* normalMap = getNormalMap()) {
        float repeatX = 1.0f;
        float repeatZ = 1.0f;
        float rate = 1.0f;
        normalMapValues(repeatX, repeatZ, rate);
        m_river->setNormalMap(normalMap, repeatX, repeatZ, rate);
    }
    m_river->setRefractionTextures(m_sceneCopy, m_depthCopy, true);
}

// Called by the destructor and at the start of each load. The river and shader are first made to
// let go of the textures, and only then are the references dropped; the other way round, they
// could still refer to textures already destroyed.
void AXRiver::release() {
    if (m_river != nullptr) {
        m_river->setNormalMap(nullptr, 0.0f, 0.0f);
        m_river->setRefractionTextures(nullptr, nullptr, false);
        // The shader is shared with whoever else looks it up and may outlive this river, so its
        // pixel texture slots are emptied too.
        if (m_shader != nullptr)
            for (uint32_t n = 0; n < vxgl::CShader::kPixelTextureSlots; ++n)
                m_shader->setPixelTextureEntry(n, nullptr);
    }
    releaseRiverHeld(m_river);
    releaseRiverHeld(m_shader);
    releaseRiverHeld(m_sceneCopy);
    releaseRiverHeld(m_depthCopy);
    releaseRiverHeld(m_indirectTarget);
    releaseRiverHeld(m_normalMap);
    releaseRiverHeld(m_resource);
}

// The surface runs at half the frame time: a step of 0.04 advances the waves by 0.02.
void AXRiver::animate(float dt) {
    if (m_river != nullptr)
        m_river->Update(dt * 0.5f);
}

// Copies the scene colour and depth as they stand, since the river reads them while it is drawn
// over the same scene. It has to run before renderGBuffer in the frame, or the refraction shows an
// older picture.
void AXRiver::preRender() {
    if (m_river == nullptr)
        return;
    if (m_sceneCopy != nullptr)
        copyTexture(getSceneRenderTarget(0), m_sceneCopy->getSurface(0));
    if (m_depthCopy != nullptr)
        copyDepthToColor(m_depthCopy->getSurface(0));
}

// The segment test needs a CCamera, so one is built from the plain camera data for the call.
// Without a river or camera the answer is false.
bool AXRiver::inView(const vxgl::S_CAMERA* camera) {
    return m_river != nullptr && camera != nullptr && m_river->hasSegmentInView(vxgl::CCamera(*camera));
}

// True only when the river reaches part of the screen. False covers every other reach as well as a
// missing river or camera, so it doesn't by itself mean that the river is out of view, and bounds
// should be used only after true.
bool AXRiver::screenBounds(const vxgl::S_CAMERA* camera, float bounds[4]) {
    return m_river != nullptr && camera != nullptr &&
           m_river->getScreenReach(vxgl::CCamera(*camera), bounds) == vxgl::CRiver::ScreenReach::kPart;
}

void AXRiver::renderGBuffer(const vxgl::S_CAMERA* camera) {
    vxgl::CDX11GraphicsDevice* context = vxgl::getGraphicsDevice();
    if (m_river == nullptr || m_shader == nullptr || camera == nullptr || context == nullptr)
        return;
    // The cull mode and stencil state are not put back afterwards, so whatever draws next has to
    // set its own.
    context->setCullMode(kRiverCullMode);
    setStencilState(context, true, kStencilFunction, kStencilReference, kStencilReadMask,
                    kStencilPassOperation);
    float repeatX = 1.0f;
    float repeatZ = 1.0f;
    float rate = 1.0f;
    normalMapValues(repeatX, repeatZ, rate);
    // The textures are attached again for each draw because the end of the previous one detached
    // them. The normal map's repeats and rate are read afresh too, so they follow the resource now
    // held.
    m_river->setNormalMap(getNormalMap(), repeatX, repeatZ, rate);
    m_river->setRefractionTextures(m_sceneCopy, m_depthCopy, true);
    const vxgl::CCamera view(*camera);
    m_river->Draw(m_shader, view);
    // Detached right after the draw, so that the river doesn't keep the copies bound when
    // preRender writes to them in the next frame.
    m_river->setRefractionTextures(nullptr, nullptr, false);
    m_river->setNormalMap(nullptr, 1.0f, 1.0f);
    // The shader takes the river's values once more, now without the textures, so it holds none.
    if (auto* water = dynamic_cast<vxgl::IWaterShader*>(m_shader))
        water->setupWater(*m_river, view);
}

// Only a height above 0 counts as water. The height is written even when the answer is false,
// except without a river, when it is left as it was.
bool AXRiver::getWaterHeight(const Vector3& position, float& height) const {
    if (m_river == nullptr)
        return false;
    Vector4 point(position.getX(), position.getY(), position.getZ(), 1.0f);
    height = m_river->GetHeight(point);
    return height > 0.0f;
}

} // namespace ambrix
