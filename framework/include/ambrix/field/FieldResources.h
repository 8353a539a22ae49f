// The framework resource types of a field scene container: collision shapes, the object-id table,
// object placement groups, decals, grass and rivers. Each create function reads its format from a
// stream, strictly in order with one 4-byte read per 32-bit field, and answers the resource with
// one reference, or null when the data ends before the format does (counts and lengths from the
// file are never trusted further than the data really goes). What the values mean belongs to the
// field's terrain code, which takes these resources out of the container.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/field/FieldWindSource.h"
#include "ambrix/model/AXLightSet.h"
#include "ambrix/resource/AXAllocatedResource.h"
#include "vxgl/file/Stream.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CGustState;
}

namespace ambrix {

class AXCollisionScene;
struct EnvData;

// The mask the field gives its collision shapes.
inline constexpr uint32_t kFieldCollisionMask = 4;

class AXResourceColl final : public AXAllocatedResource {
public:
    struct Box {
        float position[3];
        float rotation[3];
        float size[3];
    };
    struct Capsule {
        float position[3];
        float halfHeight;
        float radius;
    };

    // Every box, then every capsule (height 2 x half height, no rotation), with mask 4.
    void addToScene(AXCollisionScene& scene) const;

    std::vector<Box> boxes;
    std::vector<Capsule> capsules;
};

class AXResourceOid final : public AXAllocatedResource {
public:
    static constexpr const char* kHeaderToken = "HeaderCharaOid";
    static constexpr int32_t kFormat = 1;
    static constexpr uint8_t kEndToken = 255;

    // Appends (name, id) for every name containing pattern, in name order.
    void collectMatching(std::vector<std::pair<std::string, int32_t>>& out, const char* pattern) const;

    std::map<std::string, int32_t> ids;
};

class AXResourceOpl2 final : public AXAllocatedResource {
public:
    struct Item {
        float vectors[12];
        std::string name;
        uint8_t bytes16[16];
        uint32_t value0;
        uint32_t value1;
        uint8_t bytes8[8];
    };
    struct Group {
        std::string name;
        float values[14];
        uint8_t bytes[3];
        float records[8][6];
        std::vector<Item> items;
    };

    std::vector<Group> primary;
    std::vector<Group> secondary;
};

class AXResourceDecal final : public AXAllocatedResource {
public:
    static constexpr uint32_t kHeaderBytes = 16;
    static constexpr uint32_t kCountOffset = 10;
    static constexpr uint32_t kRecordBytes = 96;

    ~AXResourceDecal() override;

    uint32_t getCount() const { return m_count; }
    // The decal records, 96 bytes each, as read (User heap).
    const uint8_t* getRecords() const { return m_records; }

private:
    friend AXResourceDecal* createResourceDecal(vxgl::IInputStream*, vxgl::IMemoryAllocator*);
    uint32_t m_count = 0;
    uint8_t* m_records = nullptr;
};

class AXResourceGrass final : public AXAllocatedResource {
public:
    uint32_t header[6] = {};
    std::vector<std::array<uint32_t, 5>> first;
    std::vector<std::array<uint32_t, 3>> second;
    std::vector<std::array<uint32_t, 3>> third;
    std::vector<uint32_t> fourth;
};

class AXResourceRiver final : public AXAllocatedResource {
public:
    // Points a river record holds; further points in the file are read past and dropped.
    static constexpr uint32_t kMaxPoints = 128;

    // Words of a river record before its point count, in file order (all floats).
    enum Word : uint32_t {
        kColorV = 0,
        kColorH = 3,
        kDiffuse = 6,
        kExtraValues = 9,
        kRefractiveIndex = 13,
        kTransparency = 14,
        kReflectionTermA = 15,
        kReflectionTermB = 16,
        kScalar5 = 17,
        kWaterLevel = 18,
        kWindX = 19,
        kWindZ = 20,
        kAmplitude = 21,
        kSpectrum1 = 22,
        kSpectrum3 = 23,
        kSpectrum2 = 24,
        kBlendDuration = 25,
        kLevelDistance = 26,
        kLayer1VelocityX = 27,
        kLayer1VelocityZ = 28,
        kWrapX1 = 29,
        kWrapZ1 = 30,
        kLayer2VelocityX = 31,
        kLayer2VelocityZ = 32,
        kNormalRepeat = 33,
        kNormalMapRate = 34,
        kRepeatFactorX = 35,
        kRepeatFactorZ = 36,
        kSurfaceColorScale = 37,
        kAlbedo = 41,
        kReflectance = 45,
        kSurfaceAlpha = 48,
        kWordCount = 49,
    };

    struct River {
        // Word n of the record (n below kWordCount) as a float.
        float word(uint32_t n) const;

        float vectors[4][3];
        uint32_t values[26];
        float vectorA[3];
        float vectorB[4];
        float vectorC[3];
        uint32_t value;
        // Points kept (at most 128) and the count the file gave.
        uint32_t pointCount;
        uint32_t filePointCount;
        float points[kMaxPoints][4];
    };

    std::vector<River> rivers;
};

// One light a field places, and when it shines: 0 always, 1 only by day (time selection 0), 2
// only by night (time selection 1).
struct AXFieldLight {
    int32_t timeFilter = 0;
    AXPointLight light;
    // The falloff as read, the defaults already in (factor sqrt(1/6), exponent 3): what the
    // point-light list computes its attenuation from.
    float falloffFactor = 0.0f;
    float falloffExponent = 0.0f;
};

// The placed lights of a field (the light section of its main container).
class AXResourceLight final : public AXAllocatedResource {
public:
    static constexpr size_t kRecordBytes = 40;
    static constexpr float kDefaultRange = 1000.0f;
    static constexpr float kDefaultExponent = 3.0f;
    // Lights the dynamic list takes; further lights are left out.
    static constexpr size_t kMaxDynamicLights = 128;

    // A 32-bit record count, then 40-byte records of position (3 floats), colour (3 floats),
    // range, falloff factor, falloff exponent and time filter, all little-endian. A range of 0 or
    // below becomes 1000, a negative factor the square root of 1/6, a negative exponent 3. Each
    // light's attenuation is (1 / (factor x range)^2, exponent + 1, 0, range^2) and its position
    // carries the range in w. Memory from allocator (the VXGL-System heap when null), with one
    // reference; null when it has no room or the count runs past the data.
    static AXResourceLight* read(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);

    std::vector<AXFieldLight> lights;
};

AXResourceColl* createResourceColl(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
// Reading stops at the 255 end token or at the end of the data, whichever comes first.
AXResourceOid* createResourceOid(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
// olderLayout: a second group list follows the first (containers of 12 sections or fewer).
AXResourceOpl2* createResourceOpl2(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator, bool olderLayout);
AXResourceDecal* createResourceDecal(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
AXResourceGrass* createResourceGrass(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);
AXResourceRiver* createResourceRiver(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator);

// Hands a gust state the eight values of the environment's gust block, and the direction (0, 0, 1)
// turned by its target quaternion, blended over its delay time (at once for 0 or less).
void applyGustBlock(vxgl::CGustState& gust, const EnvData& environment);

// The field's own wind gust, for whatever reads the field's wind: a gust state made with the
// same values as the grass's, stepped by the field's gust job and turned by the environment's gust
// block. It draws from a generator of its own, seeded 12345 each time it is made: the grass steps
// its gust on another worker in the same frame, and one generator shared by the two would hand
// them their draws in whatever order the workers happened to run, so that a seeded run would not
// repeat itself (and the grass would sway differently with the gust there than without it).
class AXFieldGust {
public:
    AXFieldGust() = default;
    AXFieldGust(const AXFieldGust&) = delete;
    AXFieldGust& operator=(const AXFieldGust&) = delete;
    ~AXFieldGust() { release(); }

    // Makes the gust (User heap, objects category) with power 2, power random 0.5, 3 s up, 3 s
    // down, 8 s held, calm 0.3 for 7 +- 2.5 s, blowing along (1, 0, 1) at once; an earlier one is
    // released first. False when the heap has no room.
    bool createFieldGust();
    // Steps the gust by dt; nothing without one.
    void updateFieldGust(float dt);
    // The eight values of the environment's gust block, and the direction (0, 0, 1) turned by its
    // target quaternion, blended over its delay time (at once for 0 or less).
    void applyEnvironmentGust(const EnvData* environment);
    bool hasFieldGust() const { return m_gust != nullptr; }
    // The gust's current direction (set at creation, blended toward the environment's; zero
    // without a gust), its strength now and its peak bounds (power +- power random / 2); 0
    // without a gust.
    Vector4 getGustVector() const;
    float getGustPower() const;
    float getGustMaxPower() const;
    float getGustMinPower() const;
    const vxgl::CGustState* getGustState() const { return m_gust; }
    // The field's wind as the characters' swing bones and cloth read it: the gust's direction and
    // its strength, as they stood after the gust's last step (or its creation, or the last
    // environment); null without a gust. The characters step in an earlier section of the frame
    // than the gust, so they read the previous frame's wind and never a half-written one.
    const FieldWindSource* getWindSource() const { return m_gust != nullptr ? &m_wind : nullptr; }
    // Deletes the gust.
    void release();

private:
    void refreshWindSource();

    vxgl::CGustState* m_gust = nullptr;
    FieldWindSource m_wind;
};

} // namespace ambrix
