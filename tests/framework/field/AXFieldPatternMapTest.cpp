// The field's pattern map: nothing moves before a source is set; the scroll keeps the fractional
// part with the sign of the sum; the pattern light falls along the source entry or straight down
// with the colour (1, 1, 1, 100); every listed shader gets the texture as kind 7, the matrix in
// "mW2Pt" and the first pattern value in "fPtn".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ambrix/env/EnvData.h"
#include "ambrix/field/AXFieldPatternMap.h"
#include "vxgl/accessory/MaterialMapAccessories.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace {

using ambrix::AXFieldPatternMap;

// A shader with the two parameters the pattern map sets, which records its texture bindings.
class PatternShader final : public vxgl::CShader {
public:
    PatternShader() {
        // The rows and their description are static, so they outlive the constructor and any
        // pointer the table may keep to them.
        static const vxgl::S_PARAM_ROW_DESC rows[] = {
            {"mW2Pt", 0x03, vxgl::PARAM_TYPE_FLOAT4X4, 0, 0},
            {"fPtn", 0x02, vxgl::PARAM_TYPE_FLOAT, 0, 0},
        };
        static const vxgl::S_PARAM_SET_DESC description = {nullptr, 0, 2, rows};
        // The size in bytes is turned into 16-byte chunks, with one added to cover a remainder: 40
        // bytes give 3 chunks, and an exact 32 also gives 3. The vector must not be resized
        // afterwards, because the table is built inside it.
        m_memory.resize(vxgl::CShaderParamBlock::getBlockSize(&description) / 16 + 1);
        m_table = vxgl::CShaderParamBlock::construct(m_memory.data(), &description);
        // The matrix lives in storage of the shader's own, as a pattern accessory keeps it.
        m_table->bindArraySource(0, m_matrix, sizeof m_matrix);
        setParameterTable(m_table);
    }
    // Each call is recorded in order, so a test can see how often a binding was made and what the
    // last one was. No reference to the owner is taken.
    void setTextureImpl(uint32_t kind, const vxgl::S_TEXTURE_DATA* texture, vxgl::CResource* owner) override {
        bindings.push_back({kind, texture, owner});
    }
    // An unknown name gives an empty vector, which then fails the comparison in the test. The
    // count is not checked against the row, so callers must not ask for more than it holds: 16 for
    // the matrix, 1 for the factor.
    std::vector<float> values(const char* name, size_t count) const {
        const int32_t row = m_table->findRow(name);
        if (row < 0)
            return {};
        const auto* data = reinterpret_cast<const float*>(m_table->row(uint32_t(row)).elements());
        return std::vector<float>(data, data + count);
    }
    struct Binding {
        uint32_t kind;
        const vxgl::S_TEXTURE_DATA* texture;
        vxgl::CResource* owner;
    };
    std::vector<Binding> bindings;

private:
    // The alignment makes the vector's storage start on a 16-byte boundary for the parameter block
    // built in it.
    struct alignas(16) Chunk {
        uint8_t bytes[16];
    };
    std::vector<Chunk> m_memory;
    vxgl::CShaderParamBlock* m_table = nullptr;
    float m_matrix[16] = {};
};

// The values differ from one another so that a mix-up shows: 0.6 is the one expected in the
// shaders, and 200 and 100 are the scales of the projection.
ambrix::EnvData patternEnvironment(float speedX, float speedZ) {
    ambrix::EnvData environment;
    environment.patternMap.light0Scale = 0.6f;
    environment.patternMap.scaleX = 200.0f;
    environment.patternMap.scaleZ = 100.0f;
    environment.patternMap.speedX = speedX;
    environment.patternMap.speedZ = speedZ;
    return environment;
}

TEST(AXFieldPatternMapTest, NothingMovesOrBindsBeforeASourceIsSet) {
    AXFieldPatternMap map;
    const ambrix::EnvData environment = patternEnvironment(0.25f, -0.75f);
    PatternShader shader;
    map.copyParameters(&environment);
    // A shader added before the source is set is dropped, not kept for later: the list is still
    // empty after the update.
    map.addShader(&shader);
    map.update(1.0f);
    EXPECT_FALSE(map.isEnabled());
    EXPECT_EQ(map.getScrollU(), 0.0f);
    EXPECT_EQ(map.getPattern()[AXFieldPatternMap::kSpeedX], 0.0f) << "values are taken only once enabled";
    EXPECT_TRUE(map.getShaders().empty());
    EXPECT_TRUE(shader.bindings.empty());
    const Matrix4& identity = Matrix4::identity();
    EXPECT_EQ(std::memcmp(&map.getWorldToPattern(), &identity, sizeof identity), 0);
    EXPECT_EQ(map.getDirection()[3], 1.0f) << "the tint starts at (0, 0, 0, 1)";
}

TEST(AXFieldPatternMapTest, TheScrollKeepsTheFractionWithTheSignOfTheSum) {
    AXFieldPatternMap map;
    // The call itself enables the map. Both arguments may be null, which leaves it without a light
    // entry and without a texture set.
    map.setSource(nullptr, nullptr);
    const ambrix::EnvData environment = patternEnvironment(0.25f, -0.75f);
    map.copyParameters(&environment);
    // U reaches 1.0 on the fourth step and returns to 0. V goes to -0.75, then -1.5 keeps -0.5,
    // -1.25 keeps -0.25 and -1.0 keeps 0. Wrapping into 0 to 1 would give 0.25 on the first step
    // instead.
    const float expectedU[] = {0.25f, 0.5f, 0.75f, 0.0f};
    const float expectedV[] = {-0.75f, -0.5f, -0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        map.update(1.0f);
        EXPECT_FLOAT_EQ(map.getScrollU(), expectedU[i]) << i;
        EXPECT_FLOAT_EQ(map.getScrollV(), expectedV[i]) << i;
    }
    // The sums run -0.9, then -1.8 which keeps -0.8, then -0.7, -0.6 and -0.5. As 0.9 has no exact
    // float value, the range is checked and not each number.
    const ambrix::EnvData fast = patternEnvironment(-0.9f, 0.0f);
    map.copyParameters(&fast);
    for (int i = 0; i < 5; ++i) {
        map.update(1.0f);
        EXPECT_GT(map.getScrollU(), -1.0f) << i;
        EXPECT_LE(map.getScrollU(), 0.0f) << i;
    }
}

TEST(AXFieldPatternMapTest, ThePatternLightTakesTheEntrysDirectionOrFallsStraightDown) {
    // The first four floats are the direction and reach the pattern light. The last four differ
    // from the expected (1, 1, 1, 100) on purpose, as the entry's colour must not be taken over.
    const float entry[AXFieldPatternMap::kLightFloats] = {0.6f, -0.8f, 0.0f, 0.0f, 0.3f, 0.2f, 0.1f, 1.0f};
    struct Case {
        const float* light;
        std::vector<float> expected;
    } cases[] = {
        {nullptr, {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 100.0f}},
        {entry, {0.6f, -0.8f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        AXFieldPatternMap map;
        map.setSource(c.light, nullptr);
        map.setProjection(0.0f, 0.0f, 4000.0f, 2000.0f);
        // Zero speeds keep the scroll at 0 whatever time step is passed, so the expected matrix
        // can be built with no scroll.
        const ambrix::EnvData environment = patternEnvironment(0.0f, 0.0f);
        map.copyParameters(&environment);
        map.update(0.5f);
        EXPECT_EQ(std::vector<float>(map.getPatternLight(), map.getPatternLight() + 8), c.expected);
        // The matrix is the projection along that light through the view looking up from the
        // middle of the field.
        Matrix4 view, expected;
        // The eye is at the middle of the 4000 by 2000 field, (2000, 0, 1000). Since the view runs
        // along y, the up vector has to be another axis, here -z.
        Matrix4::lookAtRH(&view, Vector3(2000.0f, 0.0f, 1000.0f), Vector3(2000.0f, 1.0f, 1000.0f),
                          Vector3(0.0f, 0.0f, -1.0f));
        vxgl::buildPatternProjection(&expected,
                                     Vector4(c.expected[0], c.expected[1], c.expected[2], c.expected[3]), view,
                                     200.0f, 100.0f, 0.0f, 0.0f);
        // The comparison is bit for bit, so the map has to build its matrix from the same inputs
        // through the same steps. A result that is merely close fails.
        EXPECT_EQ(std::memcmp(&map.getWorldToPattern(), &expected, sizeof expected), 0);
    }
    // Straight down, the middle of the field lands on the middle of the pattern.
    AXFieldPatternMap map;
    map.setSource(nullptr, nullptr);
    map.setProjection(0.0f, 0.0f, 4000.0f, 2000.0f);
    const ambrix::EnvData environment = patternEnvironment(0.0f, 0.0f);
    map.copyParameters(&environment);
    map.update(0.0f);
    Vector4 centre;
    // The point lies 50 below the field's plane. A light that falls straight down has no sideways
    // part, so the height does not move the pattern coordinates away from 0.5.
    Matrix4::transformVector4(&centre, map.getWorldToPattern(), Vector4(2000.0f, -50.0f, 1000.0f, 1.0f));
    EXPECT_NEAR(centre[0], 0.5f, 1e-4f);
    EXPECT_NEAR(centre[1], 0.5f, 1e-4f);
}

TEST(AXFieldPatternMapTest, EveryListedShaderGetsTheTextureTheMatrixAndTheFactor) {
    AXFieldPatternMap map;
    map.setSource(nullptr, nullptr);
    PatternShader first, second;
    map.addShader(&first);
    map.addShader(&second);
    // A null shader is left out of the list, which is why two entries are expected after three
    // calls.
    map.addShader(nullptr);
    ASSERT_EQ(map.getShaders().size(), 2u);
    const ambrix::EnvData environment = patternEnvironment(0.5f, 0.0f);
    map.copyParameters(&environment);
    map.update(0.25f);
    // This points into the map's own matrix and is no copy, so it is read after the update that
    // builds it and before the next one.
    const float* matrix = reinterpret_cast<const float*>(&map.getWorldToPattern());
    for (PatternShader* shader : {&first, &second}) {
        // One update makes exactly one binding for each shader, and adding a shader makes none by
        // itself.
        ASSERT_EQ(shader->bindings.size(), 1u);
        EXPECT_EQ(shader->bindings[0].kind, AXFieldPatternMap::kTextureKind);
        EXPECT_EQ(shader->bindings[0].texture, nullptr) << "a map without a texture set binds none";
        EXPECT_EQ(shader->values("mW2Pt", 16), std::vector<float>(matrix, matrix + 16));
        EXPECT_EQ(shader->values("fPtn", 1), std::vector<float>{0.6f}) << "Light0Scale";
    }
    // Unbinding goes through the same texture call with a null owner, so it shows up as one more
    // recorded binding.
    map.unbindTexture();
    EXPECT_FALSE(map.isTextureBound());
    EXPECT_EQ(first.bindings.back().kind, AXFieldPatternMap::kTextureKind);
    EXPECT_EQ(first.bindings.back().owner, nullptr);
    // The next update binds again without a new setSource or addShader, even with a time step of
    // 0.
    map.update(0.0f);
    EXPECT_TRUE(map.isTextureBound());
}

} // namespace
