// The GPU particle shader manager's compiled programs (data/shaders/particle/*.hlsl) and what the
// engine binds to them: each pass's constants in the order the manager looks them up, with the
// 32-bit words the passes write to each; the program of each pass and kind with the constants it
// declares; and the slots of the buffers and textures each pass binds.
#pragma once

#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/GpuParticleShaderManager.h"

#include <cstdint>
#include <span>

namespace vxgl {

struct GpuParticleConstant {
    const char* name;
    uint32_t words; // 32-bit words the passes write
};

inline constexpr GpuParticleConstant kGpuParticleInitialiseConstants[] = {
    {"nMaxParticleNum", 1}, {"nCounterOffset", 1}, {"prototype", 8}};
// The linked kinds also write the last four: the main element's ring and the emission chance.
inline constexpr GpuParticleConstant kGpuParticleEmitConstants[] = {
    {"nMaxParticleNum", 1}, {"nCreateNum", 1},          {"nStartIndex", 1},
    {"nSourceAddress", 1},  {"nFactoryAddress", 1},     {"nParticleManagerAddress", 1},
    {"nRandomNumber", 1},   {"nMaxMainParticleNum", 1}, {"nMainParticleManagerAddress", 1},
    {"nCounterOffset", 1},  {"fProbability", 1}};
// vScreenSize is the width and the pixel count, vRecipScreenSize the reciprocal width and height.
inline constexpr GpuParticleConstant kGpuParticleScreenEmitConstants[] = {
    {"nMaxParticleNum", 1},   {"nCounterOffset", 1}, {"vScreenSize", 2},     {"vRecipScreenSize", 2},
    {"fProbabilityScale", 1}, {"nSourceAddress", 1}, {"nFactoryAddress", 1}, {"nParticleManagerAddress", 1},
    {"matC2W", 16},           {"nDepthFormat", 1},   {"vDDot", 4},           {"vDPort", 4},
    {"nRandomNumber", 1}};
// The linked update looks up all of them, updates 1 to 3 the first nine.
inline constexpr GpuParticleConstant kGpuParticleUpdateConstants[] = {{"nMaxParticleNum", 1},
                                                                      {"dt", 1},
                                                                      {"nParticleManagerAddress", 1},
                                                                      {"vViewZ", 4},
                                                                      {"fFadeParam", 1},
                                                                      {"matP2W", 16},
                                                                      {"matW2P", 16},
                                                                      {"matVelocity", 16},
                                                                      {"fSubDistance", 1},
                                                                      {"nMaxMainParticleNum", 1},
                                                                      {"nMainParticleManagerAddress", 1}};
inline constexpr uint32_t kGpuParticleUpdateLookups = 9;
inline constexpr GpuParticleConstant kGpuParticleDepthCollisionConstants[] = {
    {"nMaxParticleNum", 1}, {"dt", 1},      {"nParticleManagerAddress", 1},
    {"matW2V", 16},         {"matV2W", 16}, {"matW2C", 16},
    {"nDepthFormat", 1},    {"vDDot", 4},   {"vDPort", 4}};
// The reset writes the arguments' offset and the instance count as one pair.
inline constexpr GpuParticleConstant kGpuParticleIndirectConstants[] = {{"nIndirectOffset", 2}};
// The lighting words are packed direction bytes: a normal or tangent row (three words), the four
// corners' turned and reflected directions (four words each), or the two direction rows.
inline constexpr GpuParticleConstant kGpuParticleVertexConstants[] = {{"nMaxParticleNum", 1},
                                                                      {"nIndirectOffset", 1},
                                                                      {"matW2C", 16},
                                                                      {"vecCameraClipScale", 2},
                                                                      {"matLookAt", 16},
                                                                      {"clrSpriteNormal", 3},
                                                                      {"clrSpriteTangent", 3},
                                                                      {"clrSpriteVolumeNormal", 16},
                                                                      {"clrSpriteVolumeNormal2", 16},
                                                                      {"clrSpriteDir", 8}};
inline constexpr GpuParticleConstant kGpuParticleLightConstants[] = {{"nMaxParticleNum", 1},
                                                                     {"nParticleManagerAddress", 1},
                                                                     {"nMaxMainParticleNum", 1},
                                                                     {"nMainParticleManagerAddress", 1},
                                                                     {"nExAttrFlags", 1},
                                                                     {"nExAttrNum", 1},
                                                                     {"nAttType", 1},
                                                                     {"fOccRate", 1},
                                                                     {"vScatterAttr", 2},
                                                                     {"nStartIndex", 1}};

// A pass's constants in lookup order (empty for the clear-count pass, which takes none).
constexpr std::span<const GpuParticleConstant> gpuParticleConstants(GpuParticleProgram program) {
    switch (program) {
    case GpuParticleProgram::Initialise:
        return kGpuParticleInitialiseConstants;
    case GpuParticleProgram::Emit:
        return kGpuParticleEmitConstants;
    case GpuParticleProgram::ScreenEmit:
        return kGpuParticleScreenEmitConstants;
    case GpuParticleProgram::LinkedUpdate:
        return kGpuParticleUpdateConstants;
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update2:
    case GpuParticleProgram::Update3:
        return std::span<const GpuParticleConstant>(kGpuParticleUpdateConstants)
            .first(kGpuParticleUpdateLookups);
    case GpuParticleProgram::DepthCollision:
        return kGpuParticleDepthCollisionConstants;
    case GpuParticleProgram::IndirectArguments:
        return kGpuParticleIndirectConstants;
    case GpuParticleProgram::VertexBuilding:
        return kGpuParticleVertexConstants;
    case GpuParticleProgram::LightAttributes:
        return kGpuParticleLightConstants;
    case GpuParticleProgram::ClearCount:
        break;
    }
    return {};
}

// Constants i to j - 1 of a pass's lookup order, as a mask (bit i: constant i).
constexpr uint32_t gpuParticleConstantRange(uint32_t first, uint32_t end) {
    return (end >= 32 ? ~0u : (1u << end) - 1u) & ~((1u << first) - 1u);
}

// One program of the manager: its pass, the effect kind it is made for (0 for the passes with one
// program; kind 1 takes kind 0's where the pass shares them), the compiled program's name and the
// constants of the pass's lookup order it declares. The others answer handle 0 and the passes
// leave them out.
struct GpuParticleProgramEntry {
    GpuParticleProgram program;
    int32_t kind;
    const char* name;
    uint32_t declared;
};

inline constexpr uint32_t kGpuParticleCompiledPrograms = 23;
inline constexpr GpuParticleProgramEntry kGpuParticleProgramTable[kGpuParticleCompiledPrograms] = {
    {GpuParticleProgram::Initialise, 0, "gpu_particle_initialise", gpuParticleConstantRange(0, 3)},
    // The ordinary kinds emit without a main element: no ring of its own, no chance.
    {GpuParticleProgram::Emit, 0, "gpu_particle_emit_kind0", gpuParticleConstantRange(0, 7)},
    {GpuParticleProgram::Emit, 2, "gpu_particle_emit_kind2", gpuParticleConstantRange(0, 7)},
    {GpuParticleProgram::Emit, 10, "gpu_particle_emit_kind10", gpuParticleConstantRange(0, 11)},
    {GpuParticleProgram::Emit, 11, "gpu_particle_emit_kind11", gpuParticleConstantRange(0, 11)},
    {GpuParticleProgram::ScreenEmit, 0, "gpu_particle_screen_emit_kind0", gpuParticleConstantRange(0, 13)},
    {GpuParticleProgram::ScreenEmit, 2, "gpu_particle_screen_emit_kind2", gpuParticleConstantRange(0, 13)},
    // The linked update follows the parent's motion and the main element; the camera values are
    // update 1's alone.
    {GpuParticleProgram::LinkedUpdate, 10, "gpu_particle_linked_update_kind10",
     gpuParticleConstantRange(0, 3) | gpuParticleConstantRange(5, 11)},
    {GpuParticleProgram::LinkedUpdate, 11, "gpu_particle_linked_update_kind11",
     gpuParticleConstantRange(0, 3) | gpuParticleConstantRange(5, 11)},
    {GpuParticleProgram::Update1, 0, "gpu_particle_update1_kind0", gpuParticleConstantRange(0, 5)},
    {GpuParticleProgram::Update1, 2, "gpu_particle_update1_kind2", gpuParticleConstantRange(0, 5)},
    {GpuParticleProgram::Update2, 0, "gpu_particle_update2_kind0", gpuParticleConstantRange(0, 3)},
    {GpuParticleProgram::Update2, 2, "gpu_particle_update2_kind2", gpuParticleConstantRange(0, 3)},
    {GpuParticleProgram::Update3, 0, "gpu_particle_update3_kind0", gpuParticleConstantRange(0, 3)},
    {GpuParticleProgram::Update3, 2, "gpu_particle_update3_kind2", gpuParticleConstantRange(0, 3)},
    {GpuParticleProgram::DepthCollision, 0, "gpu_particle_depth_collision", gpuParticleConstantRange(0, 9)},
    {GpuParticleProgram::IndirectArguments, 0, "gpu_particle_indirect_arguments",
     gpuParticleConstantRange(0, 1)},
    {GpuParticleProgram::VertexBuilding, 0, "gpu_particle_vertex_kind0", gpuParticleConstantRange(0, 10)},
    {GpuParticleProgram::VertexBuilding, 1, "gpu_particle_vertex_kind1", gpuParticleConstantRange(0, 10)},
    {GpuParticleProgram::VertexBuilding, 2, "gpu_particle_vertex_kind2", gpuParticleConstantRange(0, 10)},
    {GpuParticleProgram::LightAttributes, 10, "gpu_particle_light_attributes_kind10",
     gpuParticleConstantRange(0, 10)},
    {GpuParticleProgram::LightAttributes, 11, "gpu_particle_light_attributes_kind11",
     gpuParticleConstantRange(0, 10)},
    {GpuParticleProgram::ClearCount, 0, "gpu_particle_clear_count", 0},
};

// The table's entry of a pass and kind (the kind of the entry as the manager keys it: 0 for the
// passes with one program, 0 for kind 1 where kind 1 shares); null when there is none.
constexpr const GpuParticleProgramEntry* findGpuParticleProgram(GpuParticleProgram program, int32_t kind) {
    for (const GpuParticleProgramEntry& entry : kGpuParticleProgramTable)
        if (entry.program == program && entry.kind == kind)
            return &entry;
    return nullptr;
}

// The slots the engine binds to a pass: unordered views (u), buffer views (t) and textures with
// their samplers (t and s of one number). Every node pass and linked draw also sees the effect's
// block copy at t0. The noise tables' registers (EffectNoise.h) are listed where the programs read
// the tables; the particle effect binds the three table buffers around every node pass.
struct GpuParticleSlots {
    uint32_t uavs[4];
    uint32_t uavCount;
    uint32_t buffers[5];
    uint32_t bufferCount;
    uint32_t textures[2];
    uint32_t textureCount;
};

// The block copy of the particle system, bound at t0 around every node pass and linked draw.
inline constexpr uint32_t kGpuParticleBlockSlot = 0;
// A pass's output (the element's particle buffer), and the live counter of update pass 2.
inline constexpr uint32_t kGpuParticleOutputSlot = 0;
inline constexpr uint32_t kGpuParticleCounterSlot = 1;
// The main element's particle buffer in the linked emission and update, and the two particle
// buffers the light attributes read.
inline constexpr uint32_t kGpuParticleMainSlot = 1;
inline constexpr uint32_t kGpuParticleLightParticleSlot = 1;
inline constexpr uint32_t kGpuParticleLightMainSlot = 2;
// The screen source's colour and depth, and the depth collision's depth and normals.
inline constexpr uint32_t kGpuParticleFirstTextureSlot = 1;
inline constexpr uint32_t kGpuParticleSecondTextureSlot = 2;
// The vertex pass writes the vertices at u0 from the instances at u1; the reset writes the
// instances' tail at u0; the clear-count pass clears the counter at u0.
inline constexpr uint32_t kGpuParticleVertexSlot = 0;
inline constexpr uint32_t kGpuParticleInstanceSlot = 1;

constexpr GpuParticleSlots gpuParticleSlots(GpuParticleProgram program) {
    constexpr uint32_t b = kGpuParticleBlockSlot;
    constexpr uint32_t p = kNoiseTextureRegisterPermutation, v = kNoiseTextureRegisterValue,
                       n = kNoiseTextureRegisterVector;
    switch (program) {
    case GpuParticleProgram::Initialise:
        return {{kGpuParticleOutputSlot}, 1, {b}, 1, {}, 0};
    case GpuParticleProgram::Emit:
        return {{kGpuParticleOutputSlot}, 1, {b, kGpuParticleMainSlot, p}, 3, {}, 0};
    case GpuParticleProgram::ScreenEmit:
        return {{kGpuParticleOutputSlot},
                1,
                {b, p},
                2,
                {kGpuParticleFirstTextureSlot, kGpuParticleSecondTextureSlot},
                2};
    case GpuParticleProgram::LinkedUpdate:
        return {{kGpuParticleOutputSlot}, 1, {b, kGpuParticleMainSlot}, 2, {}, 0};
    case GpuParticleProgram::Update1:
    case GpuParticleProgram::Update3:
        return {{kGpuParticleOutputSlot}, 1, {b}, 1, {}, 0};
    case GpuParticleProgram::Update2:
        return {{kGpuParticleOutputSlot, kGpuParticleCounterSlot}, 2, {b, p, v, n}, 4, {}, 0};
    case GpuParticleProgram::DepthCollision:
        return {{kGpuParticleOutputSlot},
                1,
                {b},
                1,
                {kGpuParticleFirstTextureSlot, kGpuParticleSecondTextureSlot},
                2};
    case GpuParticleProgram::IndirectArguments:
        return {{kGpuParticleOutputSlot}, 1, {}, 0, {}, 0};
    case GpuParticleProgram::VertexBuilding:
        return {{kGpuParticleVertexSlot, kGpuParticleInstanceSlot}, 2, {}, 0, {}, 0};
    case GpuParticleProgram::LightAttributes:
        return {{0, 1, 2, 3}, 4, {b, kGpuParticleLightParticleSlot, kGpuParticleLightMainSlot}, 3, {}, 0};
    case GpuParticleProgram::ClearCount:
        return {{0}, 1, {}, 0, {}, 0};
    }
    return {};
}

} // namespace vxgl
