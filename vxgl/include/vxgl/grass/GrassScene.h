// The grass of a field in its least form: the gust that drives it, the wind field that follows
// the gust and the grass scene of block types, elements and placed blocks. They keep what they are
// given and count their steps; the blade meshes, the wind simulation and the gust's timing come
// with the full grass subsystem, which grows in these classes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

namespace vxgl {

class CDX11IndexStream;
class CDX11SynergisticGraphicsContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;

// The gust's timing values, in the order the environment stores them.
struct S_GUST_PARAMETERS {
    float power = 0.0f;
    float powerRandom = 0.0f;
    float powerToMaxTime = 0.0f;
    float powerToIntervalTime = 0.0f;
    float powerMaxTime = 0.0f;
    float intervalPower = 0.0f;
    float intervalTime = 0.0f;
    float intervalTimeRandom = 0.0f;
};

class CGust {
public:
    void setParameters(const S_GUST_PARAMETERS& parameters) { m_parameters = parameters; }
    // The direction the gust blows to and the time a change of direction blends over.
    void setDirection(const Vector4& direction, float delay) {
        m_direction = direction;
        m_delay = delay;
    }
    void update(float dt) {
        m_time += dt;
        ++m_updates;
    }

    const S_GUST_PARAMETERS& getParameters() const { return m_parameters; }
    const Vector4& getDirection() const { return m_direction; }
    float getDelay() const { return m_delay; }
    float getTime() const { return m_time; }
    int32_t getUpdateCount() const { return m_updates; }

private:
    S_GUST_PARAMETERS m_parameters{};
    Vector4 m_direction{0.0f, 0.0f, 0.0f, 0.0f};
    float m_delay = 0.0f;
    float m_time = 0.0f;
    int32_t m_updates = 0;
};

namespace grass {

class CWind {
public:
    static constexpr int32_t kValueCount = 7;
    void setValues(const std::array<float, kValueCount>& values) { m_values = values; }
    // Takes the gust's current direction.
    void followGust(const CGust& gust) {
        m_direction = gust.getDirection();
        ++m_follows;
    }
    const std::array<float, kValueCount>& getValues() const { return m_values; }
    const Vector4& getDirection() const { return m_direction; }
    int32_t getFollowCount() const { return m_follows; }

private:
    std::array<float, kValueCount> m_values{};
    Vector4 m_direction{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_follows = 0;
};

// The scene's creation record: the field's extent and blade scale, its cells in x and z, then the
// block capacity, the draw distance, the byte budget and the buffer mode.
struct S_SCENE_DESC {
    float extentX = 0.0f;
    float extentZ = 0.0f;
    float scale = 0.0f;
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
    uint32_t blockCapacity = 0;
    uint32_t drawDistance = 0;
    uint32_t budgetBytes = 0;
    uint32_t mode = 0;
};

// Answers the ground height under (x, z).
using HeightCallback = float (*)(void* user, float x, float z);

class CScene {
public:
    static constexpr uint32_t kParameterCount = 5;
    struct Element {
        int32_t row = 0;
        int32_t column = 0;
        std::array<float, kParameterCount> parameters{};
    };
    struct BlockType {
        int32_t rows = 0;
        int32_t columns = 0;
        std::vector<Element> elements;
    };
    // A block placed in a cell draws its type's elements.
    struct Block {
        int32_t type = 0;
        int32_t cellX = 0;
        int32_t cellZ = 0;
        uint32_t elementCount = 0;
        CDX11VertexStream* vertices = nullptr;
    };

    // False for a record without cells or block capacity, or a blade count of 0; the scene is
    // then left empty.
    bool create(const S_SCENE_DESC& desc, uint32_t bladesPerBlock);
    bool isCreated() const { return m_created; }
    const S_SCENE_DESC& getDesc() const { return m_desc; }
    uint32_t getBladesPerBlock() const { return m_bladesPerBlock; }

    void setHeightCallback(HeightCallback callback, void* user) {
        m_heightCallback = callback;
        m_heightUser = user;
    }
    // The ground height the scene samples at (x, z): 0 without a callback.
    float sampleHeight(float x, float z) const {
        return m_heightCallback != nullptr ? m_heightCallback(m_heightUser, x, z) : 0.0f;
    }
    void setSourceValues(float low, float high) {
        m_sourceValues[0] = low;
        m_sourceValues[1] = high;
    }
    const std::array<float, 2>& getSourceValues() const { return m_sourceValues; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void markForUpdate() { m_updatePending = true; }
    bool isUpdatePending() const { return m_updatePending; }

    // Answers the new type's index.
    int32_t addBlockType(int32_t rows, int32_t columns);
    // False for a type that does not exist.
    bool addElement(int32_t type, const Element& element);
    // False outside the cells, for a type that does not exist, or once the block capacity is full.
    bool placeBlock(int32_t cellX, int32_t cellZ, int32_t type);

    void setCamera(const Vector4& eye) { m_eye = eye; }
    const Vector4& getCamera() const { return m_eye; }
    void update(CDX11SynergisticGraphicsContext* context);
    int32_t getUpdateCount() const { return m_updates; }

    CDX11VertexDeclaration* getVertexDeclaration() const { return m_declaration; }
    CDX11IndexStream* getIndexStream() const { return m_indices; }
    const std::vector<BlockType>& getBlockTypes() const { return m_types; }
    const std::vector<Block>& getBlocks() const { return m_blocks; }

private:
    S_SCENE_DESC m_desc{};
    uint32_t m_bladesPerBlock = 0;
    bool m_created = false;
    bool m_enabled = false;
    bool m_updatePending = false;
    HeightCallback m_heightCallback = nullptr;
    void* m_heightUser = nullptr;
    std::array<float, 2> m_sourceValues{};
    Vector4 m_eye{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_updates = 0;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11IndexStream* m_indices = nullptr;
    std::vector<BlockType> m_types;
    std::vector<Block> m_blocks;
};

} // namespace grass
} // namespace vxgl
