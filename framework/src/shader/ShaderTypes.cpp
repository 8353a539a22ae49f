// The Type table of the shader table.
#include "ambrix/shader/ShaderTypes.h"

#include <array>

#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/ShaderCreateArgs.h"
#include "screenlayout/LayoutShader.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/sky/SkyShaders.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/ClusterLightCulling.h"
#include "vxgl/material/DeferredPassShaders.h"
#include "vxgl/material/GBufferEditShaders.h"
#include "vxgl/material/LightPropagationShaders.h"
#include "vxgl/material/NoiseShader.h"
#include "vxgl/material/RealtimeLocalReflectionShader.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/material/ReflectiveShadowMapShader.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/material/WriteDepthShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/water/RiverShaders.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

// May return null, both when there is no system yet and when the system hands out none;
// createLayoutShader() checks for that before it loads anything.
vxgl::IMemoryAllocator* engineAllocator() {
    return vxgl::getSystem() != nullptr ? vxgl::getSystem()->getAllocator() : nullptr;
}

// Finds a shader's accessories by asking at run time whether it was made as CShaderDecorator<T>.
// The answer is null for a null shader, for one made plain, and for one decorated for another
// class, so T has to be the class the shader was created with.
template <class T> vxgl::CShaderAccessory* accessoriesOf(vxgl::CShader* shader) {
    auto* decorated = dynamic_cast<vxgl::CShaderDecorator<T>*>(shader);
    return decorated != nullptr ? decorated->getAccessoryHead() : nullptr;
}

// A device named in the args wins; the global graphics device only stands in when the args carry
// none. The result is still null when neither exists.
vxgl::CDX11SynergisticGraphicsContext* deviceOf(const ShaderCreateArgs& args) {
    vxgl::CDX11SynergisticGraphicsContext* device = args.getDevice();
    return device != nullptr ? device : vxgl::getGraphicsDevice();
}

// The block's external tables; false when one it counts is missing.
bool tablesOf(const ShaderCreateArgs& args, vxgl::CShaderParamBlock* (&tables)[ShaderCreateArgs::kSlotCount],
              uint32_t& count) {
    // count is set before the loop, so on a false return it holds the full number and tables is
    // filled only up to the gap. The loop relies on getTableCount() staying within kSlotCount, the
    // size of the arrays the callers pass.
    count = args.getTableCount();
    for (uint32_t i = 0; i < count; ++i) {
        tables[i] = args.getTable(i);
        // One missing table refuses the whole set. With a count of 3 and a null at index 1, index
        // 2 is never read and the caller gives up without touching the stream.
        if (tables[i] == nullptr)
            return false;
    }
    return true;
}

// The creation path for the classes that take the block's tables. Whether the result comes out
// plain or decorated is left to loadShader<T>(), which is why accessoriesOf() has to test for the
// decorator afterwards.
template <class T> vxgl::CShader* createPlainOrDecorated(vxgl::IInputStream* stream, const ShaderCreateArgs& args) {
    // The array starts out all null and lives only for this call; a count of 0 is valid and passes
    // tablesOf() without reading any table.
    vxgl::CShaderParamBlock* tables[ShaderCreateArgs::kSlotCount] = {};
    uint32_t count = 0;
    if (!tablesOf(args, tables, count))
        return nullptr;
    return vxgl::loadShader<T>(deviceOf(args), stream, count, tables, args.getAllocator(), args.createsResources(),
                               nullptr, nullptr);
}

// The sky plane and the cloud particles read no external tables, whatever the block holds.
template <class T> vxgl::CShader* createWithoutTables(vxgl::IInputStream* stream, const ShaderCreateArgs& args) {
    // tablesOf() is not asked here, so a block with a missing table, which
    // createPlainOrDecorated() would refuse, still gives a shader.
    return vxgl::loadShader<T>(deviceOf(args), stream, 0, nullptr, args.getAllocator(), args.createsResources(),
                               nullptr, nullptr);
}

// Same table check as createPlainOrDecorated(), but the object attached to the args goes along as
// the shadow mapper. The cast is not checked at run time: whoever fills the args for a Type using
// this function must attach a CShadowMapper and nothing else.
template <class T> vxgl::CShader* createWithMapper(vxgl::IInputStream* stream, const ShaderCreateArgs& args) {
    vxgl::CShaderParamBlock* tables[ShaderCreateArgs::kSlotCount] = {};
    uint32_t count = 0;
    if (!tablesOf(args, tables, count))
        return nullptr;
    return vxgl::loadShadowMapShader<T>(deviceOf(args), stream, static_cast<vxgl::CShadowMapper*>(args.getAttached()),
                                        count, tables, args.getAllocator(), args.createsResources(), nullptr, nullptr);
}

// The layout shader is made wrapped in its decorator (in one block with room for its parameter
// rows) and set up by its own class; it reads no external tables.
vxgl::CShader* createLayoutShader(vxgl::IInputStream* stream, const ShaderCreateArgs& args) {
    // The allocator is settled once, because both the file and the shader are made from it. The
    // args' own allocator comes first, the engine's second, and without either nothing is created.
    vxgl::IMemoryAllocator* allocator = args.getAllocator() != nullptr ? args.getAllocator() : engineAllocator();
    if (allocator == nullptr || stream == nullptr)
        return nullptr;
    vxgl::CShaderFile* file = vxgl::CShaderFile::load(stream, allocator, nullptr);
    if (file == nullptr)
        return nullptr;
    // Input without the shader magic leaves shader null, so the code falls through to the common
    // exit, where the file is still released and null is returned.
    vxgl::scl::CLayoutShader* shader = file->hasShaderMagic() ? vxgl::scl::createDecoratedLayoutShader(allocator) : nullptr;
    // A shader that cannot be set up is released here and never handed out, so the caller gets
    // either an initialized shader or null. initialize() reads from the file, so the file may only
    // be released after this step.
    if (shader != nullptr && !shader->initialize(deviceOf(args), file, nullptr)) {
        shader->release();
        shader = nullptr;
    }
    // Reached with and without a shader: the reference taken by load() ends here on both paths.
    file->release();
    return shader;
}

// Stands in for accessoriesOf() in kLayout, so that a caller can call the class's second function
// without testing it for null first.
vxgl::CShaderAccessory* noAccessories(vxgl::CShader*) { return nullptr; }

// Pairs the creating and the accessory function for one T. Going through this helper keeps both on
// the same class; the entries written out by hand below must take care of that themselves, since a
// mismatch would still compile and simply find no accessories.
template <class T> constexpr ShaderTypeClass plainOrDecorated() {
    return {&createPlainOrDecorated<T>, &accessoriesOf<T>};
}

const ShaderTypeClass kToon = plainOrDecorated<CCorvaneToonShaderFU_2Pass>();
const ShaderTypeClass kWriteDepth = plainOrDecorated<vxgl::CWriteDepthShader>();
const ShaderTypeClass kStreamWater = plainOrDecorated<vxgl::CStreamWaterShader>();
const ShaderTypeClass kCalmWater = plainOrDecorated<vxgl::CCalmWaterShader>();
const ShaderTypeClass kCalmWater2 = plainOrDecorated<vxgl::CCalmWaterShader2>();
// Written out by hand because its creating function needs the mapper; the reflective shadow map
// below does the same.
const ShaderTypeClass kShadowMap = {&createWithMapper<vxgl::CShadowMapShader>, &accessoriesOf<vxgl::CShadowMapShader>};
const ShaderTypeClass kFrameworkGeneral = plainOrDecorated<AXShaderBase>();
const ShaderTypeClass kEffect = plainOrDecorated<AXEffectShader>();
const ShaderTypeClass kStandard = plainOrDecorated<vxgl::AXPhysicallyBasedStandardShader>();
const ShaderTypeClass kDeferredShading = plainOrDecorated<vxgl::CPhysicallyBasedDeferredShadingShader>();
const ShaderTypeClass kMerge = plainOrDecorated<vxgl::CPhysicallyBasedMergeRLR2Shader>();
const ShaderTypeClass kClusterLightCulling = plainOrDecorated<vxgl::CClusterLightCullingShader>();
const ShaderTypeClass kGrass = plainOrDecorated<vxgl::CGrassShader>();
const ShaderTypeClass kPhysicallyBasedGrass = plainOrDecorated<vxgl::AXPhysicallyBasedGrassShader>();
const ShaderTypeClass kRiver = plainOrDecorated<vxgl::CDX11RiverShader>();
const ShaderTypeClass kTerrain = plainOrDecorated<vxgl::CPhysicallyBasedBlendMapTerrainShader>();
const ShaderTypeClass kEye = plainOrDecorated<AXEyeTShader>();
const ShaderTypeClass kNoise = plainOrDecorated<vxgl::CNoiseShader>();
const ShaderTypeClass kSkyPlane = {&createWithoutTables<vxgl::CSkyPlane>, &accessoriesOf<vxgl::CSkyPlane>};
const ShaderTypeClass kCloudPlane = plainOrDecorated<vxgl::CCloudPlaneShader>();
const ShaderTypeClass kCloudHeight = plainOrDecorated<vxgl::CCloudHeightShader>();
const ShaderTypeClass kCloudParticle = {&createWithoutTables<vxgl::CCloudParticleShader>,
                                       &accessoriesOf<vxgl::CCloudParticleShader>};
const ShaderTypeClass kStar = plainOrDecorated<vxgl::CStarShader>();
const ShaderTypeClass kS4Skin = plainOrDecorated<AXS4SkinShader>();
// Has no entry in kTypeClasses; it is reached through getOutlineShaderClass() and not by a Type
// number.
const ShaderTypeClass kOutline = plainOrDecorated<AXOutlineShader>();
const ShaderTypeClass kDebugClusterLightCount = plainOrDecorated<vxgl::CDebugClusterLightCountShader>();
const ShaderTypeClass kWriteIndirect = plainOrDecorated<vxgl::CWriteIndirectPassShader>();
const ShaderTypeClass kDeferredDecal = plainOrDecorated<vxgl::CPhysicallyBasedDeferredDecalShader>();
const ShaderTypeClass kGBufferEdit = plainOrDecorated<vxgl::CPhysicallyBasedGBufferEditShader>();
const ShaderTypeClass kLPVInjection = plainOrDecorated<vxgl::CLPVInjectionShader>();
const ShaderTypeClass kLPVPropagation = plainOrDecorated<vxgl::CLPVPropagationShader>();
const ShaderTypeClass kVoxelize = plainOrDecorated<vxgl::CVoxelizeShader>();
const ShaderTypeClass kRealtimeLocalReflection = plainOrDecorated<vxgl::CPhysicallyBasedRealtimeLocalReflectionShader>();
const ShaderTypeClass kLayout = {&createLayoutShader, &noAccessories};
const ShaderTypeClass kReflectiveShadowMap = {&createWithMapper<vxgl::CReflectiveShadowMapShader>,
                                              &accessoriesOf<vxgl::CReflectiveShadowMapShader>};

// Indexed by Type; null where the Type's class is not built yet (and for Type 30, which has none).
const std::array<const ShaderTypeClass*, kShaderTypeCount> kTypeClasses = [] {
    // The braces set every entry to null first. A Type that gets no assignment below therefore
    // reads as not built, which isShaderTypeNotBuilt() depends on. The entries are addresses of
    // the constants above, so those must keep static storage.
    std::array<const ShaderTypeClass*, kShaderTypeCount> classes{};
    classes[kShaderTypeToon] = &kToon;
    classes[kShaderTypeEffect] = &kEffect;
    classes[2] = &kStreamWater;
    classes[3] = &kCalmWater;
    classes[4] = &kCalmWater2;
    classes[kShaderTypeShadowMap] = &kShadowMap;
    classes[kShaderTypeWriteDepth] = &kWriteDepth;
    classes[kShaderTypeFormatVariant] = &kFrameworkGeneral;
    classes[kShaderTypeStandard] = &kStandard;
    classes[kShaderTypeFieldGrass] = &kGrass;
    classes[kShaderTypeGrass] = &kPhysicallyBasedGrass;
    classes[kShaderTypeRiver] = &kRiver;
    classes[kShaderTypeClusterLightCulling] = &kClusterLightCulling;
    classes[kShaderTypeDeferredShading] = &kDeferredShading;
    classes[kShaderTypeMerge] = &kMerge;
    classes[kShaderTypeTerrain] = &kTerrain;
    classes[kShaderTypeNoise] = &kNoise;
    classes[kShaderTypeSkyPlane] = &kSkyPlane;
    classes[kShaderTypeCloudPlane] = &kCloudPlane;
    classes[kShaderTypeCloudHeight] = &kCloudHeight;
    classes[kShaderTypeCloudParticle] = &kCloudParticle;
    classes[kShaderTypeStar] = &kStar;
    classes[kShaderTypeEye] = &kEye;
    classes[kShaderTypeLayout] = &kLayout;
    classes[kShaderTypeS4Skin] = &kS4Skin;
    classes[kShaderTypeReflectiveShadowMap] = &kReflectiveShadowMap;
    classes[kShaderTypeDebugClusterLightCount] = &kDebugClusterLightCount;
    classes[kShaderTypeWriteIndirect] = &kWriteIndirect;
    classes[kShaderTypeDeferredDecal] = &kDeferredDecal;
    classes[kShaderTypeGBufferEdit] = &kGBufferEdit;
    classes[kShaderTypeLPVInjection] = &kLPVInjection;
    classes[kShaderTypeLPVPropagation] = &kLPVPropagation;
    classes[kShaderTypeVoxelize] = &kVoxelize;
    classes[kShaderTypeRealtimeLocalReflection] = &kRealtimeLocalReflection;
    return classes;
}();

} // namespace

// The range check comes before the index, so any number may be passed: -1 and kShaderTypeCount
// both give null. Null also comes back for a Type inside the range without a class;
// isShaderTypeNotBuilt() tells the two cases apart.
const ShaderTypeClass* getShaderTypeClass(int32_t type) {
    return type >= 0 && type < kShaderTypeCount ? kTypeClasses[type] : nullptr;
}

const ShaderTypeClass& getOutlineShaderClass() { return kOutline; }

// True only for a number inside the table whose entry is empty. Numbers outside the range give
// false, and kShaderTypeNone is left out by name, so that having no class does not count as not
// built.
bool isShaderTypeNotBuilt(int32_t type) {
    return type >= 0 && type < kShaderTypeCount && type != kShaderTypeNone && getShaderTypeClass(type) == nullptr;
}

} // namespace ambrix
