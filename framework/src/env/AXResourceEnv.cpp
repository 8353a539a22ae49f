// The environment resource: the record, its presets, the section reader and the defaults.
#include "ambrix/env/AXResourceEnv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ambrix/memory/Memory.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Log.h"

namespace ambrix {

// Builds the environment record, a grid of presets by weather and time of day plus the working
// blocks current, transitionFrom and transitionTo. It is filled from bytes in memory, from a
// stream or from built-in defaults; each path calls create, writes the presets and then calls
// resetWorkingBlocks, so the working blocks match the first preset. Stored values reach their
// fields through kEnvStoredRuns, whose order is the order of the stored data. Selecting a weather
// or time of day copies a preset into current and leaves the transition blocks alone.
const char* envWeatherName(int32_t weather) {
    static const char* const kNames[kEnvWeathers] = {"clear", "cloudy", "light rain", "heavy rain", "special"};
    return weather >= 0 && weather < kEnvWeathers ? kNames[weather] : "?";
}

// An index outside the table gives "?" and not null, so the result can be printed without a test.
const char* envTimeOfDayName(int32_t timeOfDay) {
    static const char* const kNames[kEnvTimesOfDay] = {"morning", "day", "evening", "night"};
    return timeOfDay >= 0 && timeOfDay < kEnvTimesOfDay ? kNames[timeOfDay] : "?";
}

namespace {

// Where a record goes when the framework heaps do not exist (tools and tests).
class ProcessHeapAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::malloc(size_t(size)); }
    void free(void* pointer) override { std::free(pointer); }
};

vxgl::IMemoryAllocator* environmentAllocator(vxgl::IMemoryAllocator* given) {
    // Static because each record keeps its allocator's address until destroySelf, so the fallback
    // has to outlive the records made from it.
    static ProcessHeapAllocator processHeap;
    if (given != nullptr)
        return given;
    if (vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_VXGL_SYSTEM))
        return heap;
    return &processHeap;
}

} // namespace

AXResourceEnv* AXResourceEnv::create(vxgl::IMemoryAllocator* allocator) {
    allocator = environmentAllocator(allocator);
    vxgl::S_ALLOC_TAG tag;
    tag.category = vxgl::ALLOC_CATEGORY_RAW;
    void* memory = allocator->allocate(sizeof(AXResourceEnv), tag);
    if (memory == nullptr)
        return nullptr;
    // Every field no loader writes stays 0.
    std::memset(memory, 0, sizeof(AXResourceEnv));
    auto* environment = new (memory) AXResourceEnv(allocator);
    environment->resetWorkingBlocks();
    // The caller receives the record with a reference already taken.
    environment->addRef();
    return environment;
}

void AXResourceEnv::destroySelf() {
    // Read before the destructor runs, because the member may not be used afterwards.
    vxgl::IMemoryAllocator* allocator = m_allocator;
    // The record was built by placement new in allocator memory, so it is destroyed by hand and
    // returned to that same allocator; a plain delete would go to the wrong heap.
    this->~AXResourceEnv();
    allocator->free(this);
}

bool AXResourceEnv::selectWeather(int32_t weather) {
    // The new weather is checked together with the time of day already selected. A refused call
    // changes neither the selection nor current.
    if (!isEnvPresetIndex(weather, selectedTimeOfDay))
        return false;
    selectedWeather = weather;
    // A copy, so later edits of current do not reach the preset, and the next selection overwrites
    // them.
    current = presets[weather][selectedTimeOfDay];
    return true;
}

bool AXResourceEnv::selectTimeOfDay(int32_t timeOfDay) {
    if (!isEnvPresetIndex(selectedWeather, timeOfDay))
        return false;
    selectedTimeOfDay = timeOfDay;
    current = presets[selectedWeather][timeOfDay];
    return true;
}

// Points into the record, so it is valid only while the record lives. An edit made through it
// shows in current only after the next selection or reset.
EnvData* AXResourceEnv::getPreset(int32_t weather, int32_t timeOfDay) {
    return isEnvPresetIndex(weather, timeOfDay) ? &presets[weather][timeOfDay] : nullptr;
}

const EnvData* AXResourceEnv::getPreset(int32_t weather, int32_t timeOfDay) const {
    return isEnvPresetIndex(weather, timeOfDay) ? &presets[weather][timeOfDay] : nullptr;
}

void AXResourceEnv::overrideAllBlocks(const EnvData& block) {
    // A copy first: block may be one of the record's own.
    const EnvData copy = block;
    current = copy;
    transitionFrom = copy;
    transitionTo = copy;
    // With the presets overwritten too, a later selection cannot bring an old block back.
    for (auto& row : presets)
        for (EnvData& preset : row)
            preset = copy;
}

// Takes the first preset whatever is selected, and does not touch the selected indices.
void AXResourceEnv::resetWorkingBlocks() {
    current = presets[0][0];
    transitionTo = current;
    transitionFrom = transitionTo;
}

// Consumes the record from front to back, four bytes a value, without changing byte order. Fields
// outside the runs keep what they held. The runs together must cover kEnvStoredValues values,
// since readEnvironmentSection steps by that amount from one preset to the next.
void scatterEnvironmentRecord(const uint8_t* record, EnvData& block) {
    auto* bytes = reinterpret_cast<uint8_t*>(&block);
    for (const EnvStoredRun& run : kEnvStoredRuns) {
        std::memcpy(bytes + run.offset, record, size_t(run.values) * 4);
        record += size_t(run.values) * 4;
    }
}

float* findStoredEnvironmentFloat(EnvData& block, uint32_t position) {
    auto* bytes = reinterpret_cast<uint8_t*>(&block);
    for (const EnvStoredRun& run : kEnvStoredRuns) {
        // Compared before subtracting, as position is unsigned and would wrap. With runs of 10 and
        // 5 values, for instance, position 12 leaves the first run as 2 and finds the third value
        // of the second; position 15 passes both and gives null.
        if (position < run.values)
            return reinterpret_cast<float*>(bytes + run.offset + size_t(position) * 4);
        position -= run.values;
    }
    return nullptr;
}

AXResourceEnv* readEnvironmentSection(const uint8_t* bytes, uint64_t length, vxgl::IMemoryAllocator* allocator,
                                      std::string* error) {
    // Bytes beyond the required length are ignored. The message is written only on failure, and
    // error may be null.
    if (bytes == nullptr || length < kEnvSectionBytes) {
        if (error != nullptr)
            *error = "the environment section holds " + std::to_string(bytes == nullptr ? 0 : length) +
                     " bytes, less than the " + std::to_string(kEnvSectionBytes) + " of twenty presets";
        return nullptr;
    }
    AXResourceEnv* environment = AXResourceEnv::create(allocator);
    if (environment == nullptr) {
        if (error != nullptr)
            *error = "no memory for the environment";
        return nullptr;
    }
    const uint8_t* record = bytes;
    for (auto& row : environment->presets)
        for (EnvData& preset : row) {
            scatterEnvironmentRecord(record, preset);
            record += size_t(kEnvStoredValues) * 4;
        }
    // create already did this, but while the presets were still zero, so it has to be repeated
    // once they are filled.
    environment->resetWorkingBlocks();
    return environment;
}

namespace {

// Reads count bytes whole (the stream may answer in parts); false when it ends first.
bool readWhole(vxgl::IInputStream& stream, uint8_t* destination, uint64_t count) {
    uint64_t filled = 0;
    while (filled < count) {
        const uint64_t got = stream.read(destination, filled, count - filled);
        // A read of nothing counts as the end; without this return the loop would never finish.
        if (got == 0)
            return false;
        filled += got;
    }
    return true;
}

} // namespace

AXResourceEnv* loadEnvironmentResource(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    if (stream == nullptr)
        return nullptr;
    AXResourceEnv* environment = AXResourceEnv::create(allocator);
    if (environment == nullptr)
        return nullptr;
    // Each run of a stored record is read whole, straight into its fields. A stream that ends
    // early leaves what it gave in place and every later field at its zero fill: the section is
    // still an environment (a short one), never none.
    bool ended = false;
    for (auto& row : environment->presets)
        for (EnvData& preset : row) {
            auto* fields = reinterpret_cast<uint8_t*>(&preset);
            // Once a read falls short, ended stays true and the || skips every further read, so
            // the loops finish without asking the stream again. In contrast,
            // readEnvironmentSection rejects short input outright.
            for (const EnvStoredRun& run : kEnvStoredRuns)
                ended = ended || !readWhole(*stream, fields + run.offset, uint64_t(run.values) * 4);
        }
    environment->resetWorkingBlocks();
    return environment;
}

EnvData makeDefaultEnvironmentBlock() {
    // Value-initialised, so the fields not named below keep that initial state.
    EnvData b{};
    EnvTrueHDR& hdr = b.trueHDR;
    hdr.maxLuminance = 4.2f;
    hdr.hexInclination = 15.0f;
    hdr.hexScale = 1.0f;
    hdr.distantBlurZThreshold = 1000.0f;
    hdr.distantBlurIntensity = 1.0f;
    hdr.thresholdRate = 0.3f;
    hdr.middleGray = 0.18f;
    hdr.exposureMin = 0.9f;
    hdr.exposureMax = 1.2f;
    hdr.lightAdaptedScale = 0.5f;
    hdr.darkAdaptedScale = 0.3f;
    hdr.fxaaEdgeThreshold = 0.5f;
    hdr.fxaaEdgeThresholdMin = 0.5f;
    hdr.fxaaEdgeSharpness = 8.0f;
    hdr.fxaaPixelRange = 2.0f;
    hdr.gamma = 2.2f;
    for (int i = 0; i < 3; ++i) {
        hdr.colorScale[i] = 1.0f;
        hdr.saturationScale[i] = 1.2f;
    }
    hdr.bloomWeight = 0.3f;
    hdr.starLines = 4.0f;
    hdr.starLength = 0.7f;
    hdr.attenuation = 0.95f;
    hdr.inclination = 15.0f;

    // A height-fog mode the pass does not know: both layers are off by default.
    constexpr int32_t kDefaultHeightFogMode = int32_t(0x77C6E514);
    for (EnvDataHeightFogLayer& layer : b.heightFog.layers) {
        layer.fadeInMode = 1;
        layer.fadeInEnd = 8000.0f;
        layer.mode = kDefaultHeightFogMode;
        layer.end = 4294967296.0f;
        // The byte count of the copy comes from this local array, so its length has to fit the
        // field it fills. The same holds for the other small arrays below.
        const float color[4] = {0.47f, 3.06f, 6.0f, 0.0001f};
        std::memcpy(layer.color, color, sizeof color);
        layer.flucScaler = 1.0f;
    }

    EnvLPV& lpv = b.lpv;
    lpv.width = lpv.height = lpv.depth = 32;
    lpv.iterationNum = 9;
    lpv.displacement = 1.0f;
    lpv.lightScale = 1.0f;
    lpv.localLightScale = 1.0f;
    lpv.fluxAmp = 3.8f;
    lpv.occlusionAmp = 0.5f;
    lpv.reflectAmp = 1.0f;
    lpv.interpolateRange = 0.5f;
    lpv.cascadeScale = 1.5f;
    lpv.shBlendFactor = 0.75f;
    lpv.diffuseScale = 1.0f;
    lpv.injectionWeight = 1.0f;
    lpv.peripheryFadeRange = 10.0f;
    lpv.peripheryFadeFactor = 0.1f;

    b.s4.weight = 0.012f;
    b.s4.samplingNum = 25;
    b.s4.blurCollectionType = 0;
    const float strength[3] = {0.47f, 0.41f, 0.28f};
    std::memcpy(b.s4.strengthRGB, strength, sizeof strength);

    // Every parallel light gets the same colour and direction.
    for (EnvDataParallelLight& light : b.parallelLights) {
        const float color[3] = {4.0f, 3.796f, 3.4f};
        std::memcpy(light.color, color, sizeof color);
        light.elevation = 30.0f;
        light.azimuth = 30.0f;
        light.extension = 0;
    }

    EnvDataFog& fog = b.fog;
    fog.start = 2500.0f;
    fog.end = 1000000.0f;
    const float mie[3] = {0.2925f, 0.6839f, 2.0f};
    std::memcpy(fog.mie, mie, sizeof mie);
    fog.g = 0.67f;
    const float rayleigh[3] = {0.581f, 1.48f, 3.0f};
    std::memcpy(fog.rayleigh, rayleigh, sizeof rayleigh);
    fog.power = 40.0f;
    fog.ambient = 1.0f;

    // Stage and character blocks share these values; what differs is set for the character alone
    // after the loop.
    for (EnvIndirect* indirect : {&b.indirectStage, &b.indirectChara}) {
        indirect->idlScalerOfAmbientDiffuseMap = 1.0f;
        indirect->islScalerOfAmbientSpecularMap = 1.0f;
        const float diffuse[3] = {1.913f, 2.347f, 4.0f};
        std::memcpy(indirect->idlScalerOfAmbientDiffuseMapColorRGB, diffuse, sizeof diffuse);
        for (float& c : indirect->islScalerOfAmbientSpecularMapColorRGB)
            c = 1.0f;
        indirect->idlFade = 1.0f;
        indirect->islFade = 1.0f;
        indirect->idlScalerOfLPV = 1.0f;
        indirect->subLightScale = 1.0f;
        indirect->ambientLightScale = 1.0f;
        indirect->keyLight0Scale = 1.0f;
        indirect->emScale = 1.0f;
        indirect->emRsmScale = 0.0f;
    }
    b.indirectChara.s4Width = 0.012f;
    b.indirectChara.s4Translucency = 0.0f;
    b.indirectChara.s4TransThreshold = 0.0001f;
    return b;
}

// Passing null lets create use the framework's system heap, or the process heap when that does not
// exist, so this also works in tools and tests.
AXResourceEnv* createDefaultEnvironment() {
    AXResourceEnv* environment = AXResourceEnv::create(nullptr);
    if (environment == nullptr)
        return nullptr;
    const EnvData defaults = makeDefaultEnvironmentBlock();
    // All presets are equal at first, so selecting another weather or time of day changes nothing
    // visible in current until a preset is edited.
    for (auto& row : environment->presets)
        for (EnvData& preset : row)
            preset = defaults;
    environment->resetWorkingBlocks();
    return environment;
}

} // namespace ambrix
