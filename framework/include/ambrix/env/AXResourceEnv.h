// A field map's environment resource: the twenty presets of the environment parameter block
// (five weathers by four times of day), the block in force (`current`) and the two ends of a
// transition between presets. Everything that renders reads `current`; selecting a preset, a
// transition the render manager blends, or an override document fills it.
//
// The environment section of a map's container "Field/<map>/<map>_Env.ambrix.gz" holds the
// presets weather-major (weather 0 with times of day 0 to 3, then weather 1, ...), each stored as
// 1,455 little-endian 4-byte values in eight runs of the block (kEnvStoredRuns), no header. The
// fields a section does not store (the sky sun's extension, the stage's three skin-scattering
// values, both isCharaLight flags and value 12 of both occlusion scales) stay 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ambrix/env/EnvData.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class IInputStream;
class IMemoryAllocator;
} // namespace vxgl

namespace ambrix {

class AXResourceEnv final : public vxgl::CResource {
public:
    EnvData presets[kEnvWeathers][kEnvTimesOfDay];
    EnvData current;
    EnvData transitionFrom;
    EnvData transitionTo;
    int32_t selectedWeather = 0;
    int32_t selectedTimeOfDay = 0;

    // Allocates the record from allocator (the framework's heap 1 when null, the process heap
    // when that does not exist either), zero-filled, with preset [0][0] in the three working
    // blocks and one reference. Null when the allocation fails.
    static AXResourceEnv* create(vxgl::IMemoryAllocator* allocator);
    void destroySelf() override;

    EnvData* getEnvironmentParamBlock() { return &current; }
    const EnvData* getEnvironmentParamBlock() const { return &current; }
    // Stores the index and copies preset [weather][selected time] (or [selected weather][time])
    // over `current`; the transition blocks are left alone. The indices come from event data:
    // false, with nothing changed, outside 0 .. 4 and 0 .. 3.
    bool selectWeather(int32_t weather);
    bool selectTimeOfDay(int32_t timeOfDay);
    // Preset [weather][time of day]; null outside the table.
    EnvData* getPreset(int32_t weather, int32_t timeOfDay);
    const EnvData* getPreset(int32_t weather, int32_t timeOfDay) const;
    // Copies block into current, transitionFrom, transitionTo and all twenty presets.
    void overrideAllBlocks(const EnvData& block);
    // current := preset [0][0]; transitionTo := current; transitionFrom := transitionTo.
    void resetWorkingBlocks();

private:
    explicit AXResourceEnv(vxgl::IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~AXResourceEnv() override = default;

    vxgl::IMemoryAllocator* m_allocator;
};

struct AXResourceEnvRelease {
    void operator()(AXResourceEnv* environment) const {
        if (environment != nullptr)
            environment->release();
    }
};
using AXResourceEnvPtr = std::unique_ptr<AXResourceEnv, AXResourceEnvRelease>;

// The stored record: runs of consecutive 4-byte values of the block, in file order.
struct EnvStoredRun {
    uint32_t offset;
    uint32_t values;
};
inline constexpr EnvStoredRun kEnvStoredRuns[] = {
    // trueHDR through fog, then the sky sun's colour, elevation and azimuth.
    {uint32_t(offsetof(EnvData, trueHDR)), 271},
    {uint32_t(offsetof(EnvData, skyLight)), 5},
    // The stage indirect block up to its skin-scattering values.
    {uint32_t(offsetof(EnvData, indirectStage)), 14},
    // The pattern map, the sky fog and the character indirect block up to its emissive values.
    {uint32_t(offsetof(EnvData, patternMap)), 36},
    {uint32_t(offsetof(EnvData, aoScales[0])), 12},
    {uint32_t(offsetof(EnvData, aoScales[1])), 12},
    // albedoRetouch through illustration.
    {uint32_t(offsetof(EnvData, albedoRetouch)), 85},
    // Both indirect blocks from their emissive values up to isCharaLight.
    {uint32_t(offsetof(EnvData, indirectStage) + offsetof(EnvIndirect, emScale)), 510},
    {uint32_t(offsetof(EnvData, indirectChara) + offsetof(EnvIndirect, emScale)), 510},
};
static_assert(offsetof(EnvData, trueHDR) + 271 * 4 == offsetof(EnvData, skyLight));
static_assert(offsetof(EnvData, patternMap) + 36 * 4 == offsetof(EnvData, indirectChara) + offsetof(EnvIndirect, emScale));
static_assert(offsetof(EnvData, albedoRetouch) + 85 * 4 == sizeof(EnvData));
static_assert(offsetof(EnvIndirect, emScale) + 510 * 4 == offsetof(EnvIndirect, isCharaLight));

inline constexpr uint32_t kEnvStoredValues = 1455;
inline constexpr uint64_t kEnvSectionBytes = uint64_t(kEnvPresets) * kEnvStoredValues * 4;

// One stored record (kEnvStoredValues * 4 bytes) into a block's stored fields. The unstored
// fields of block are not touched.
void scatterEnvironmentRecord(const uint8_t* record, EnvData& block);

// The block's 4-byte field at a position of the stored record (0 .. kEnvStoredValues - 1), as a
// float; null outside the record.
float* findStoredEnvironmentFloat(EnvData& block, uint32_t position);

// Reads a section held in memory. Null, with the reason in error (when given), for a section
// shorter than kEnvSectionBytes (bytes beyond it are ignored) or a failed allocation.
AXResourceEnv* readEnvironmentSection(const uint8_t* bytes, uint64_t length, vxgl::IMemoryAllocator* allocator,
                                      std::string* error = nullptr);
// Reads a section from a stream positioned at its start, one read per run of a stored record
// straight into its fields (the stream may answer in parts). Null, with nothing kept, for a
// stream that ends early or a failed allocation.
AXResourceEnv* loadEnvironmentResource(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);

// Every preset and working block holds the default block (makeDefaultEnvironmentBlock).
AXResourceEnv* createDefaultEnvironment();
// The reference set of defaults; every field it does not name is 0.
EnvData makeDefaultEnvironmentBlock();

} // namespace ambrix
