// Readers of the field scene's framework resource types.
#include "ambrix/field/FieldResources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceStreamReader.h"
#include "vxgl/grass/GrassWind.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/AllocCategory.h"

namespace ambrix {

namespace {

// Releases a partly read resource and answers null.
template <class T>
T* failed(T* resource) {
    resource->release();
    return nullptr;
}

// Decimal value of a text's leading digits (an optional sign first), as the id tables store them.
int32_t decimalValue(const std::string& text) { return int32_t(std::strtol(text.c_str(), nullptr, 10)); }

// One token: a length byte, then that many characters. False at the end of the data, or at a
// token cut short. end is set for the 255 end token.
bool readToken(ResourceStreamReader& reader, std::string& token, bool& end) {
    uint8_t length = 0;
    end = false;
    if (!reader.u8(length))
        return false;
    // The end mark takes the length 255, so a token has at most 254 characters. Both the mark and
    // a cut-off token answer false; only end tells them apart.
    if (length == AXResourceOid::kEndToken) {
        end = true;
        return false;
    }
    return reader.text(token, length);
}

// A 32-bit count, then that many records read by readOne. Records are added one by one, so a
// count larger than the data ends at the data's end without having reserved room for it.
template <class T, class ReadOne>
bool readCounted(ResourceStreamReader& reader, std::vector<T>& out, ReadOne readOne) {
    // On a failure the records read so far stay in out. Callers that need all or nothing release
    // the whole resource.
    uint32_t count = 0;
    if (!reader.u32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        T record{};
        if (!readOne(record))
            return false;
        out.push_back(std::move(record));
    }
    return true;
}

bool readOplItem(ResourceStreamReader& reader, AXResourceOpl2::Item& item) {
    uint32_t nameLength = 0;
    // The chain reads the fields in file order and stops at the first that fails, so its terms
    // cannot be rearranged.
    return reader.floats(item.vectors, 12) && reader.u32(nameLength) && reader.text(item.name, nameLength) &&
           reader.bytes(item.bytes16, sizeof item.bytes16) && reader.u32(item.value0) && reader.u32(item.value1) &&
           reader.bytes(item.bytes8, sizeof item.bytes8);
}

bool readOplGroups(ResourceStreamReader& reader, std::vector<AXResourceOpl2::Group>& groups) {
    return readCounted(reader, groups, [&reader](AXResourceOpl2::Group& group) {
        uint32_t nameLength = 0;
        // The eight by six table is filled as one run of 48 floats, row after row. The items come
        // last, with a count of their own.
        return reader.u32(nameLength) && reader.text(group.name, nameLength) && reader.floats(group.values, 14) &&
               reader.bytes(group.bytes, sizeof group.bytes) && reader.floats(&group.records[0][0], 8 * 6) &&
               readCounted(reader, group.items, [&reader](AXResourceOpl2::Item& item) { return readOplItem(reader, item); });
    });
}

} // namespace

// The file's capsules carry no rotation, so they are placed with zero angles. They store half the
// height and the scene is given the whole: 0.5 becomes 1.0.
void AXResourceColl::addToScene(AXCollisionScene& scene) const {
    const auto vector = [](const float v[3]) { return Vector3(v[0], v[1], v[2]); };
    for (const Box& box : boxes)
        scene.createBoxBody(vector(box.position), vector(box.rotation), vector(box.size), kFieldCollisionMask);
    for (const Capsule& capsule : capsules)
        scene.createCapsuleBody(vector(capsule.position), Vector3(0.0f, 0.0f, 0.0f), 2.0f * capsule.halfHeight,
                                capsule.radius, kFieldCollisionMask);
}

// The pattern is a plain piece of text that may stand anywhere in the name, with case respected;
// an empty one matches every name. Results are added behind what out already holds.
void AXResourceOid::collectMatching(std::vector<std::pair<std::string, int32_t>>& out, const char* pattern) const {
    for (const auto& [name, id] : ids) {
        if (name.find(pattern) != std::string::npos)
            out.emplace_back(name, id);
    }
}

// The heap must be the one that createResourceDecal allocates the records from.
AXResourceDecal::~AXResourceDecal() { freeMemory(m_records, getHeapByKind(HEAP_KIND_USER)); }

AXResourceColl* createResourceColl(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    AXResourceColl* coll = createAllocatedResource<AXResourceColl>(allocator);
    if (coll == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    // Boxes come first in the stream, then capsules. A failure in the boxes skips the capsules,
    // and the caller gets either both complete lists or null.
    const bool read =
        readCounted(reader, coll->boxes,
                    [&reader](AXResourceColl::Box& box) {
                        return reader.floats(box.position, 3) && reader.floats(box.rotation, 3) && reader.floats(box.size, 3);
                    }) &&
        readCounted(reader, coll->capsules, [&reader](AXResourceColl::Capsule& capsule) {
            return reader.floats(capsule.position, 3) && reader.f32(capsule.halfHeight) && reader.f32(capsule.radius);
        });
    return read ? coll : failed(coll);
}

// Accepts two layouts: a header followed by "id,name" tokens, or a bare list of names numbered by
// position. Unlike the other readers it keeps what it has when the data ends early, so null means
// only that the resource could not be created.
AXResourceOid* createResourceOid(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    AXResourceOid* oid = createAllocatedResource<AXResourceOid>(allocator);
    if (oid == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    std::string token;
    bool end = false;
    if (!readToken(reader, token, end))
        return oid;
    if (token == AXResourceOid::kHeaderToken) {
        std::string ignored;
        std::string format;
        // The second token is read but not used. A format other than kFormat gives an empty table
        // rather than null.
        if (!readToken(reader, ignored, end) || !readToken(reader, format, end) ||
            decimalValue(format) != AXResourceOid::kFormat)
            return oid;
        while (readToken(reader, token, end)) {
            const size_t comma = token.find(',');
            // A token without a comma holds no id and name pair and is passed over.
            if (comma == std::string::npos)
                continue;
            // Anything after a second comma is ignored: "12,door,x" stores door with id 12.
            const size_t nameEnd = token.find(',', comma + 1);
            const std::string name = token.substr(comma + 1, nameEnd == std::string::npos ? std::string::npos
                                                                                           : nameEnd - comma - 1);
            // A name that occurs again takes the later id.
            oid->ids.insert_or_assign(name, decimalValue(token.substr(0, comma)));
        }
        return oid;
    }
    // The first token has already been read and is itself a name here, hence the loop that tests
    // at its end.
    int32_t number = 0;
    do {
        // Jumps to the loop's condition, which reads the next token. An empty token uses up no
        // number: "a", "", "b" gives a 0 and b 1.
        if (token.empty())
            continue;
        // The number advances for a repeated name too: "a", "b", "a" leaves a with 2 and b with 1.
        oid->ids.insert_or_assign(token, number++);
    } while (readToken(reader, token, end));
    return oid;
}

AXResourceOpl2* createResourceOpl2(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator, bool olderLayout) {
    AXResourceOpl2* opl = createAllocatedResource<AXResourceOpl2>(allocator);
    if (opl == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    if (!readOplGroups(reader, opl->primary))
        return failed(opl);
    // The older layout has a second list of groups right behind the first; otherwise secondary
    // stays empty.
    if (olderLayout && !readOplGroups(reader, opl->secondary))
        return failed(opl);
    return opl;
}

// Reads a count and then 40 bytes per light, nine floats and a time filter, and derives the
// shading constants from them. A record cut short discards the whole resource.
AXResourceLight* AXResourceLight::read(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    AXResourceLight* resource = createAllocatedResource<AXResourceLight>(allocator);
    if (resource == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    uint32_t count = 0;
    if (!reader.u32(count))
        return failed(resource);
    // Records are taken as they are read, so a count past the data ends with the data.
    for (uint32_t i = 0; i < count; ++i) {
        float values[9];
        uint32_t timeFilter = 0;
        if (!reader.floats(values, 9) || !reader.u32(timeFilter))
            return failed(resource);
        float range = values[6];
        float factor = values[7];
        float exponent = values[8];
        // Written as a negated test so that a NaN range gets the default as well as zero and
        // negative ones.
        if (!(range > 0.0f))
            range = kDefaultRange;
        // A negative factor asks for the default, about 0.408; zero is kept as given.
        if (factor < 0.0f)
            factor = std::sqrt(1.0f / 6.0f);
        if (exponent < 0.0f)
            exponent = kDefaultExponent;
        AXFieldLight placed;
        placed.timeFilter = int32_t(timeFilter);
        placed.falloffFactor = factor;
        placed.falloffExponent = exponent;
        // With the default factor the squared reach is a sixth of the squared range: range 10
        // gives about 16.67, and so 0.06 as the first attenuation value.
        const float reach = factor * range;
        placed.light.position = Vector4(values[0], values[1], values[2], range);
        placed.light.color = Vector4(values[3], values[4], values[5], 0.0f);
        // A factor of 0 makes the reach 0, and the test avoids dividing by it. The last value is
        // the squared range, 100 for range 10.
        placed.light.attenuation =
            Vector4(reach != 0.0f ? 1.0f / (reach * reach) : 0.0f, exponent + 1.0f, 0.0f, range * range);
        resource->lights.push_back(placed);
    }
    return resource;
}

AXResourceDecal* createResourceDecal(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    AXResourceDecal* decal = createAllocatedResource<AXResourceDecal>(allocator);
    if (decal == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    uint8_t header[AXResourceDecal::kHeaderBytes];
    if (!reader.bytes(header, sizeof header))
        return failed(decal);
    // The count is 16 bits, low byte first: bytes 0x34 and 0x12 mean 4660 records.
    const uint32_t count = uint32_t(header[AXResourceDecal::kCountOffset]) |
                           uint32_t(header[AXResourceDecal::kCountOffset + 1]) << 8;
    std::vector<uint8_t> records;
    // Read into a temporary vector first, so data that ends early fails before anything is taken
    // from the user heap.
    if (!reader.block(records, uint64_t(count) * AXResourceDecal::kRecordBytes))
        return failed(decal);
    if (count != 0) {
        decal->m_records = static_cast<uint8_t*>(allocateMemory(records.size(), getHeapByKind(HEAP_KIND_USER),
                                                                vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT}));
        if (decal->m_records == nullptr)
            return failed(decal);
        std::memcpy(decal->m_records, records.data(), records.size());
    }
    // Set only once the records are in place, so a count above zero always has its memory behind
    // it.
    decal->m_count = count;
    return decal;
}

// Reads six header words and then four counted lists, one directly after another.
AXResourceGrass* createResourceGrass(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    AXResourceGrass* grass = createAllocatedResource<AXResourceGrass>(allocator);
    if (grass == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    if (!reader.u32s(grass->header, 6))
        return failed(grass);
    auto readRecords = [&reader](auto& vector) {
        return readCounted(reader, vector, [&reader](auto& record) {
            // A list holds either single words or fixed-size arrays of words; the branch is chosen
            // per list at compile time, so one reader serves all four.
            if constexpr (std::is_same_v<std::remove_reference_t<decltype(record)>, uint32_t>)
                return reader.u32(record);
            else
                return reader.u32s(record.data(), record.size());
        });
    };
    // The stream has no offsets to the lists, so each must be read to its end before the next can
    // begin.
    if (!readRecords(grass->first) || !readRecords(grass->second) || !readRecords(grass->third) ||
        !readRecords(grass->fourth))
        return failed(grass);
    return grass;
}

// word reads the start of the record as a flat run of 32-bit words, so a field moved in or out of
// that part would shift its numbering.
static_assert(offsetof(AXResourceRiver::River, pointCount) == 4 * AXResourceRiver::kWordCount,
              "the record's words lie in file order before its point count");

float AXResourceRiver::River::word(uint32_t n) const {
    float value = 0.0f;
    // A number past the last word answers 0. The bits are copied unchanged, so words stored as
    // integers come back as their bit pattern seen as a float, not as a converted number.
    if (n < kWordCount)
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(this) + 4 * uint64_t(n), sizeof value);
    return value;
}

// Rivers vary in length, since each ends with as many points as its own count says. One wrong step
// would misplace all the rivers after it, so any failed read gives up the whole resource.
AXResourceRiver* createResourceRiver(vxgl::IInputStream* stream, vxgl::IMemoryAllocator* allocator) {
    AXResourceRiver* river = createAllocatedResource<AXResourceRiver>(allocator);
    if (river == nullptr)
        return nullptr;
    ResourceStreamReader reader(stream);
    const bool read = readCounted(reader, river->rivers, [&reader](AXResourceRiver::River& record) {
        if (!reader.floats(&record.vectors[0][0], 12) || !reader.u32s(record.values, 26) ||
            !reader.floats(record.vectorA, 3) || !reader.floats(record.vectorB, 4) ||
            !reader.floats(record.vectorC, 3) || !reader.u32(record.value) || !reader.u32(record.filePointCount))
            return false;
        // Points past the record's room are read past, so the next river starts where it should.
        for (uint32_t p = 0; p < record.filePointCount; ++p) {
            float point[4];
            if (!reader.floats(point, 4))
                return false;
            // Every point is read, but only the first kMaxPoints are stored.
            if (p < AXResourceRiver::kMaxPoints)
                std::memcpy(record.points[p], point, sizeof point);
        }
        // pointCount is the number to loop over points with; filePointCount keeps the file's own
        // figure, which may be larger.
        record.pointCount = std::min(record.filePointCount, AXResourceRiver::kMaxPoints);
        return true;
    });
    return read ? river : failed(river);
}

// ---- the field's gust ----

namespace {

// Given by position, in the order applyGustBlock uses: power 2, its random part 0.5, time to
// maximum 3, time to interval 3, maximum time 8, interval power 0.3, interval time 7 and its
// random part 5.
const vxgl::S_GUST_PARAMETERS kFieldGustStart{2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f, 5.0f};
const vxgl::S_ALLOC_TAG kFieldGustTag{vxgl::ALLOC_CATEGORY_OBJECT, 0, nullptr};

} // namespace

// Replaces any earlier gust. The seed is the same each time, so every creation starts from the
// same state. On failure the wind source stays cleared.
bool AXFieldGust::createFieldGust() {
    release();
    m_gust = createObject<vxgl::CGustState>(getHeapByKind(HEAP_KIND_USER), kFieldGustTag, vxgl::kGustSeed);
    if (m_gust == nullptr)
        return false;
    m_gust->setParameters(kFieldGustStart);
    m_gust->setDirection(Vector4(1.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    // m_wind holds copies of the gust's values, so it has to be refreshed after every change to
    // the gust.
    refreshWindSource();
    return true;
}

// Does nothing until a gust has been created.
void AXFieldGust::updateFieldGust(float dt) {
    if (m_gust == nullptr)
        return;
    m_gust->update(dt);
    refreshWindSource();
}

void AXFieldGust::refreshWindSource() {
    m_wind.direction = getGustVector();
    m_wind.strength = getGustPower();
}

// Overwrites all eight parameters and the direction from the environment's gust block. It works on
// any gust state, not only the field's.
void applyGustBlock(vxgl::CGustState& state, const EnvData& environment) {
    const EnvGust& gust = environment.gust;
    state.setParameters({gust.power, gust.powerRandom, gust.powerToMaxTime, gust.powerToIntervalTime,
                         gust.powerMaxTime, gust.intervalPower, gust.intervalTime, gust.intervalTimeRandom});
    const Quaternion turn(gust.targetQuaternion[0], gust.targetQuaternion[1], gust.targetQuaternion[2],
                          gust.targetQuaternion[3]);
    Vector3 direction;
    // The environment stores the wind as a rotation of the +Z axis: an identity quaternion gives a
    // wind along +Z.
    rotateByQuaternion(&direction, turn, Vector3(0.0f, 0.0f, 1.0f));
    state.setDirection(Vector4(direction.getX(), direction.getY(), direction.getZ(), 0.0f), gust.delayTimeRange);
}

// A missing environment leaves the current gust running with its old settings.
void AXFieldGust::applyEnvironmentGust(const EnvData* environment) {
    if (m_gust == nullptr || environment == nullptr)
        return;
    applyGustBlock(*m_gust, *environment);
    refreshWindSource();
}

// The current direction, not the noise-turned output: the output is written only by a step, so it
// would read zero right after creation or an environment change; with the noise off both are equal.
Vector4 AXFieldGust::getGustVector() const {
    return m_gust != nullptr ? m_gust->getCurrentDirection() : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}
// Without a gust the power readings are 0, which stands for no wind.
float AXFieldGust::getGustPower() const { return m_gust != nullptr ? m_gust->getStrength() : 0.0f; }
float AXFieldGust::getGustMaxPower() const { return m_gust != nullptr ? m_gust->getMaxPeak() : 0.0f; }
float AXFieldGust::getGustMinPower() const { return m_gust != nullptr ? m_gust->getMinPeak() : 0.0f; }

// The wind source is reset along with the gust, so readers do not go on seeing the last wind.
void AXFieldGust::release() {
    destroyObject(m_gust, getHeapByKind(HEAP_KIND_USER));
    m_gust = nullptr;
    m_wind = FieldWindSource{};
}

} // namespace ambrix
