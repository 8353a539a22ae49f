// The billboard accessories: which options make which variant and rows, the matrices each variant
// writes (checked against a glm reference and against what a billboard must look like), the
// direction row of the crossed-plane modes and the billboard camera.
#include "AccessoryTestSupport.h"

#include "vxgl/accessory/BillboardAccessories.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

using accessorytest::block;
using accessorytest::Options;

const std::vector<std::string> kAllRows = {"mBbL2W", "mBbL2P", "BbScl", "BbDir", "BbStep", "BbPos", "BbAxisY", "BbL2WScl"};

// glm matrices indexed m[row][column] hold our row-major, row-vector matrices; our A x B is then
// glm's B * A.
glm::mat4 toGlm(const Matrix4& m) {
    glm::mat4 g;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g[r][c] = m.at(r, c);
    return g;
}

Matrix4 fromGlm(const glm::mat4& g) {
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = g[r][c];
    return m;
}

// A world matrix: rotation about X by angle with column i scaled by s[i] (so the columns have
// lengths s), then moved.
Matrix4 worldMatrix(float angleX, glm::vec3 s, glm::vec3 t = {5.0f, 6.0f, 7.0f}) {
    const float c = std::cos(angleX);
    const float n = std::sin(angleX);
    glm::mat4 g(1.0f);
    g[0] = {s.x, 0.0f, 0.0f, 0.0f};
    g[1] = {0.0f, c * s.y, n * s.z, 0.0f};
    g[2] = {0.0f, -n * s.y, c * s.z, 0.0f};
    g[3] = {t, 1.0f};
    return fromGlm(g);
}

class BillboardTest : public accessorytest::MaterialFixture {
protected:
    void TearDown() override {
        vxgl::setBillboardCamera(nullptr);
        MaterialFixture::TearDown();
    }

    // One draw: begin, apply, end.
    static void draw(vxgl::CShader* shader) {
        ASSERT_TRUE(shader->begin());
        shader->apply();
        shader->end();
    }

    vxgl::CShader* makeBillboard(const Options& options, const std::vector<std::string>& used = kAllRows) {
        return make({block("Billboard", options)}, used);
    }

    // A perspective camera at eye looking at target; view and projection in our convention.
    void placeCamera(glm::vec3 eye, glm::vec3 target) {
        m_camera.eye = Vector4(eye.x, eye.y, eye.z, 1.0f);
        m_camera.target = Vector4(target.x, target.y, target.z, 1.0f);
        // glm builds column-vector matrices; their transposes are ours, which is what reading
        // glm's storage as [row][column] gives.
        const glm::mat4 view = glm::lookAtLH(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::mat4 projection = glm::perspectiveLH_ZO(0.8f, 1.5f, 0.5f, 200.0f);
        m_camera.view = fromGlm(view);
        m_camera.projection = fromGlm(projection);
        m_camera.viewProjection = fromGlm(projection * view);
    }

    std::vector<float> vec(const vxgl::CShader* shader, const char* name, uint32_t count) {
        return floats(shader, name, count);
    }
    // The first three rows of a matrix row as written for the vertex program.
    glm::mat4 matrixRows(const vxgl::CShader* shader, const char* name) {
        const std::vector<float> v = floats(shader, name, 12);
        glm::mat4 g(0.0f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                g[r][c] = v[size_t(4 * r + c)];
        g[3] = {0.0f, 0.0f, 0.0f, 1.0f};
        return g;
    }
};

void expectNear(const glm::mat4& actual, const glm::mat4& expected, int rows = 3, float tolerance = 1e-4f) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[r][c], expected[r][c], tolerance * std::max(1.0f, std::fabs(expected[r][c])))
                << "element " << r << ", " << c;
}

} // namespace

TEST_F(BillboardTest, OptionsPickTheVariantAndItsRows) {
    struct Case {
        const char* what;
        Options options;
        bool made;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"no Type", {{"S3D", 0}}, false, {}},
        {"Type 12", {{"Type", 12}, {"S3D", 0}}, false, {}},
        {"Type -1", {{"Type", -1}, {"S3D", 0}}, false, {}},
        {"Type 1 without Switch needs no S3D", {{"Type", 1}}, true, {"mBbL2W", "mBbL2P"}},
        {"Type 1 Switch 1", {{"Type", 1}, {"Switch", 1}, {"S3D", 0}}, true, {"mBbL2W", "mBbL2P", "BbDir"}},
        {"Type 1 Switch without S3D", {{"Type", 1}, {"Switch", 1}}, false, {}},
        {"Type 0 Switch 4", {{"Type", 0}, {"Switch", 4}, {"S3D", 0}}, true,
         {"mBbL2W", "mBbL2P", "BbScl", "BbDir", "BbStep"}},
        {"Type 2", {{"Type", 2}}, true, {"BbPos", "BbAxisY", "BbL2WScl"}},
        {"Type 3 without S3D", {{"Type", 3}}, false, {}},
        {"Type 5 ignores Switch", {{"Type", 5}, {"Switch", 4}, {"S3D", 1}}, true, {"mBbL2W", "mBbL2P"}},
        {"Type 8", {{"Type", 8}, {"S3D", 0}}, true, {"BbPos", "BbAxisY", "BbL2WScl"}},
        {"Type 9", {{"Type", 9}, {"S3D", 0}}, true, {}},
        {"Type 10", {{"Type", 10}, {"S3D", 0}}, true, {"mBbL2W", "mBbL2P", "BbScl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxgl::CShader* shader = makeBillboard(c.options);
        ASSERT_EQ(shader != nullptr, c.made);
        if (shader == nullptr)
            continue;
        for (const std::string& name : kAllRows) {
            const bool expected = std::find(c.rows.begin(), c.rows.end(), name) != c.rows.end();
            EXPECT_EQ(rowOf(shader, name.c_str()) >= 0, expected) << name;
        }
    }
}

TEST_F(BillboardTest, StartValues) {
    vxgl::CShader* sprite = makeBillboard({{"Type", 0}, {"Switch", 4}, {"S3D", 0}});
    vxgl::CShader* eye = makeBillboard({{"Type", 2}, {"Switch", 1}, {"S3D", 0}});
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(vec(sprite, "mBbL2W", 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(vec(sprite, "mBbL2P", 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(vec(sprite, "BbScl", 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(vec(sprite, "BbDir", 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(vec(sprite, "BbStep", 4), (std::vector<float>{3, 3, 3, 3}));
    EXPECT_EQ(vec(eye, "BbPos", 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(vec(eye, "BbAxisY", 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(vec(eye, "BbL2WScl", 3), (std::vector<float>{1, 1, 1}));
}

TEST_F(BillboardTest, BillboardTurnsAboutTheModelUpTowardsTheEye) {
    placeCamera({8.0f, 3.0f, -6.0f}, {1.0f, 1.0f, 1.0f});
    const glm::vec3 s(2.0f, 3.0f, 4.0f);
    const Matrix4 world = worldMatrix(0.3f, s);
    m_manager->setMatrix(0, world);
    vxgl::CShader* shader = makeBillboard({{"Type", 1}});
    ASSERT_NE(shader, nullptr);
    draw(shader);

    // Reference: Y the model's up (world column 1), X = up x dir, Z = X x Y, columns scaled.
    const glm::mat4 w = toGlm(world);
    const glm::vec3 up(w[0][1], w[1][1], w[2][1]);
    const glm::vec3 dir(7.0f, 2.0f, -7.0f);
    const glm::vec3 y = glm::normalize(up);
    const glm::vec3 x = glm::normalize(glm::cross(up, dir));
    const glm::vec3 z = glm::cross(x, y);
    glm::mat4 m(1.0f);
    m[0] = {x * s, 0.0f};
    m[1] = {y * s, 0.0f};
    m[2] = {z * s, 0.0f};
    const glm::mat4 toWorld = matrixRows(shader, "mBbL2W");
    expectNear(toWorld, m);
    expectNear(matrixRows(shader, "mBbL2P"), toGlm(m_camera.viewProjection) * m);

    // What a billboard must be: its Z row (columns unscaled) is the eye direction seen across the model's
    // up axis, so it points at the eye as far as it can.
    const glm::vec3 front = glm::vec3(toWorld[2]) / s;
    const glm::vec3 across = glm::normalize(dir - glm::dot(dir, y) * y);
    EXPECT_NEAR(glm::dot(front, across), 1.0f, 1e-4f);
}

TEST_F(BillboardTest, SpriteFollowsTheViewAndScalesItsProjection) {
    placeCamera({-4.0f, 9.0f, 5.0f}, {0.0f, 0.0f, 0.0f});
    const glm::vec3 s(2.0f, 3.0f, 4.0f);
    m_manager->setMatrix(0, worldMatrix(0.0f, s));
    vxgl::CShader* shader = makeBillboard({{"Type", 0}});
    ASSERT_NE(shader, nullptr);
    draw(shader);

    glm::mat4 m = glm::transpose(toGlm(m_camera.view));
    for (int r = 0; r < 4; ++r)
        m[r] = {glm::vec3(m[r]) * s, m[r][3]};
    expectNear(matrixRows(shader, "mBbL2W"), m);
    expectNear(matrixRows(shader, "mBbL2P"), toGlm(m_camera.viewProjection) * m);
    const Matrix4& p = m_camera.projection;
    const std::vector<float> scale = vec(shader, "BbScl", 4);
    EXPECT_NEAR(scale[0], p.at(0, 0) * 2.0f, 1e-5f);
    EXPECT_NEAR(scale[1], p.at(1, 1) * 3.0f, 1e-5f);
    EXPECT_NEAR(scale[2], p.at(2, 2) * 4.0f, 1e-5f);
    EXPECT_EQ(scale[3], p.at(2, 3));
}

TEST_F(BillboardTest, ShadowVariantsFaceThePassLight) {
    // A light looking down a slanted direction: an orthographic light view-projection.
    const glm::vec3 lightDir = glm::normalize(glm::vec3(1.0f, -2.0f, 0.5f));
    const glm::mat4 lightView = glm::lookAtLH(-20.0f * lightDir, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 lightProjection = glm::orthoLH_ZO(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 50.0f);
    const Matrix4 light = fromGlm(lightProjection * lightView);
    placeCamera({0.0f, 2.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
    const glm::vec3 s(1.0f, 2.0f, 1.0f);
    const Matrix4 world = worldMatrix(0.4f, s);

    for (int32_t type : {3, 4, 5}) {
        SCOPED_TRACE(type);
        vxgl::CShader* shader = makeBillboard({{"Type", type}, {"S3D", 0}});
        ASSERT_NE(shader, nullptr);
        m_manager->setMatrix(0, world);
        m_manager->setWorldToProjection(light);
        draw(shader);
        const glm::mat4 toWorld = matrixRows(shader, "mBbL2W");
        // The Z row (unscaled) lies along the light's direction (up to the sign the light matrix gives).
        const glm::vec3 front = glm::vec3(toWorld[2]) / s;
        EXPECT_NEAR(std::fabs(glm::dot(front, lightDir)), 1.0f, 1e-4f);
        // The X row is level for the sprite (world up) and across the model's up for the others.
        const glm::mat4 w = toGlm(world);
        const glm::vec3 up = type == 3 ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(w[0][1], w[1][1], w[2][1]);
        EXPECT_NEAR(glm::dot(glm::vec3(toWorld[0]) / s, up), 0.0f, 1e-4f);
        expectNear(matrixRows(shader, "mBbL2P"), toGlm(light) * toWorld);
    }
}

TEST_F(BillboardTest, TypeCShadowsFaceTheCameraButProjectThroughTheLight) {
    const Matrix4 light = fromGlm(glm::orthoLH_ZO(-5.0f, 5.0f, -5.0f, 5.0f, 1.0f, 30.0f));
    placeCamera({3.0f, 4.0f, -8.0f}, {0.0f, 1.0f, 0.0f});
    const glm::vec3 s(2.0f, 1.0f, 3.0f);
    m_manager->setMatrix(0, worldMatrix(0.0f, s));
    m_manager->setWorldToProjection(light);

    vxgl::CShader* sprite = makeBillboard({{"Type", 6}, {"S3D", 0}});
    vxgl::CShader* billboard = makeBillboard({{"Type", 7}, {"S3D", 0}});
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(billboard, nullptr);
    draw(sprite);
    draw(billboard);

    const glm::mat4 v = toGlm(m_camera.view);
    glm::mat4 m = glm::transpose(v);
    glm::mat4 p = toGlm(light) * glm::inverse(v);
    for (int r = 0; r < 4; ++r) {
        m[r] = {glm::vec3(m[r]) * s, m[r][3]};
        p[r] = {glm::vec3(p[r]) * s, p[r][3]};
    }
    expectNear(matrixRows(sprite, "mBbL2W"), m);
    expectNear(matrixRows(sprite, "mBbL2P"), p);

    const glm::mat4 toWorld = matrixRows(billboard, "mBbL2W");
    const glm::vec3 dir(3.0f, 3.0f, -8.0f);
    const glm::vec3 across = glm::normalize(glm::vec3(dir.x, 0.0f, dir.z));
    EXPECT_NEAR(glm::dot(glm::vec3(toWorld[2]) / s, across), 1.0f, 1e-4f);
    expectNear(matrixRows(billboard, "mBbL2P"), toGlm(light) * toWorld);
}

TEST_F(BillboardTest, EyeOrientedWritesEyeAxisAndScale) {
    placeCamera({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    m_manager->setMatrix(0, worldMatrix(0.5f, {2.0f, 3.0f, 4.0f}));
    vxgl::CShader* shader = makeBillboard({{"Type", 2}});
    ASSERT_NE(shader, nullptr);
    draw(shader);
    EXPECT_EQ(vec(shader, "BbPos", 3), (std::vector<float>{1, 2, 3}));
    const std::vector<float> axis = vec(shader, "BbAxisY", 3);
    EXPECT_NEAR(axis[0], 0.0f, 1e-6f);
    EXPECT_NEAR(axis[1], std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(axis[2], -std::sin(0.5f), 1e-6f);
    const std::vector<float> scale = vec(shader, "BbL2WScl", 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(scale[size_t(i)], float(i + 2), 1e-5f);

    // Without the scale row in use the scale stays at its start value.
    vxgl::CShader* partial = makeBillboard({{"Type", 2}}, {"BbPos", "BbAxisY"});
    ASSERT_NE(partial, nullptr);
    draw(partial);
    EXPECT_EQ(vec(partial, "BbPos", 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(vec(partial, "BbL2WScl", 3), (std::vector<float>{1, 1, 1}));
}

TEST_F(BillboardTest, NothingIsWrittenWhenTheTechniqueReadsNoneOfTheRows) {
    placeCamera({8.0f, 3.0f, -6.0f}, {1.0f, 1.0f, 1.0f});
    m_manager->setMatrix(0, worldMatrix(0.3f, {2.0f, 2.0f, 2.0f}));
    for (int32_t type : {0, 1, 2, 4, 10, 11}) {
        SCOPED_TRACE(type);
        vxgl::CShader* shader = makeBillboard({{"Type", type}, {"S3D", 0}}, {});
        ASSERT_NE(shader, nullptr);
        clean(shader);
        draw(shader);
        for (const char* name : {"mBbL2W", "BbPos"}) {
            if (rowOf(shader, name) >= 0) {
                EXPECT_FALSE(dirty(shader, name)) << name;
            }
        }
        if (rowOf(shader, "mBbL2W") >= 0) {
            EXPECT_EQ(vec(shader, "mBbL2W", 12), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
        }
    }
}

TEST_F(BillboardTest, SwitchModesTurnTheDirection) {
    // Eye straight in front on +Z with an upright model: the billboard's Z row is (0, 0, 1), so
    // the unturned direction is (x, z) = (0, 1), written as (x, -x, z).
    placeCamera({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    m_manager->setMatrix(0, Matrix4::identity());
    const float r = 0.70710677f;
    struct Case {
        int32_t mode;
        float step; // "BbStep".w for mode 4
        std::vector<float> direction;
    };
    const std::vector<Case> cases = {
        {1, 0, {-1, 1, 0}},
        {2, 0, {-r, r, -r}},
        {3, 0, {-0.38268343f, 0.38268343f, -0.9238795f}},
        {4, 3, {0, 0, 1}},
        {4, 2, {-1, 1, 0}},
        {4, 4, {-r, r, -r}},
        {4, r, {-0.38268343f, 0.38268343f, -0.9238795f}},
        {5, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " step " << c.step);
        vxgl::CShader* shader = makeBillboard({{"Type", 1}, {"Switch", c.mode}, {"S3D", 0}});
        ASSERT_NE(shader, nullptr);
        if (c.mode == 4) {
            const float step[4] = {3.0f, 3.0f, 3.0f, c.step};
            shader->getParameterTable()->setVector4(uint32_t(rowOf(shader, "BbStep")), step);
        }
        draw(shader);
        const std::vector<float> direction = vec(shader, "BbDir", 3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(direction[i], c.direction[i], 1e-6f) << i;
    }
}

TEST_F(BillboardTest, DirectionSourcesOfTheOtherTypesAndTheVerticalFallback) {
    struct Case {
        const char* what;
        int32_t type;
        glm::vec3 eye;
        Matrix4 world;
        std::vector<float> direction;
    };
    // The model's up lies along +Z (a quarter turn about X); with the eye straight above, the
    // billboard's Z row is vertical and the direction comes from the other rows: (0, -1) turned by
    // 90 degrees.
    glm::mat4 lyingRows(1.0f);
    lyingRows[1] = {0.0f, 0.0f, -1.0f, 0.0f};
    lyingRows[2] = {0.0f, 1.0f, 0.0f, 0.0f};
    const Matrix4 lying = fromGlm(lyingRows);
    const std::vector<Case> cases = {
        {"billboard, vertical Z", 1, {0.0f, 10.0f, 0.0f}, lying, {1, -1, 0}},
        {"eye-oriented: always (0, 1)", 2, {3.0f, 1.0f, 2.0f}, Matrix4::identity(), {-1, 1, 0}},
        // The sprite reads the view's third column: eye on +X looking at the origin.
        {"sprite", 0, {10.0f, 0.0f, 0.0f}, Matrix4::identity(), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeCamera(c.eye, {0.0f, 0.0f, 0.0f});
        m_manager->setMatrix(0, c.world);
        vxgl::CShader* shader = makeBillboard({{"Type", c.type}, {"Switch", 1}, {"S3D", 0}});
        ASSERT_NE(shader, nullptr);
        draw(shader);
        const std::vector<float> direction = vec(shader, "BbDir", 3);
        std::vector<float> expected = c.direction;
        if (c.type == 0) {
            // (V02, V22) normalised and turned by 90 degrees.
            const Matrix4& v = m_camera.view;
            const float a = v.at(0, 2);
            const float b = v.at(2, 2);
            const float length = std::sqrt(a * a + b * b);
            expected = {-b / length, b / length, a / length};
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(direction[i])) << i;
            EXPECT_NEAR(direction[i], expected[i], 1e-5f) << i;
        }
    }
}

TEST_F(BillboardTest, RollVariantsFollowTheModelRoll) {
    placeCamera({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
    Matrix4 world = Matrix4::identity();
    Matrix4::setEulerAngles(&world, Vector3(0.0f, 0.0f, 0.5f));
    m_manager->setMatrix(0, world);
    vxgl::CShader* sprite = makeBillboard({{"Type", 10}, {"S3D", 0}});
    vxgl::CShader* billboard = makeBillboard({{"Type", 11}, {"S3D", 0}});
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(billboard, nullptr);

    // The unturned sprite: the transposed view.
    const glm::mat4 plain = glm::transpose(toGlm(m_camera.view));
    draw(sprite);
    draw(billboard);
    // Either variant turns its rows by the model's roll: the first row keeps unit length and
    // leaves the unturned one by 0.5 radians.
    for (vxgl::CShader* shader : {sprite, billboard}) {
        const glm::mat4 m = matrixRows(shader, "mBbL2W");
        EXPECT_NEAR(glm::length(glm::vec3(m[0])), 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(glm::dot(glm::vec3(m[0]), glm::vec3(m[1]))), 0.0f, 1e-5f);
    }
    const glm::mat4 turned = matrixRows(sprite, "mBbL2W");
    EXPECT_NEAR(glm::dot(glm::vec3(turned[0]), glm::vec3(plain[0])), std::cos(0.5f), 1e-5f);

    // A camera rolled with the model cancels the sprite's turn.
    for (float roll : {0.5f, -0.5f}) {
        m_camera.roll = roll;
        draw(sprite);
        const glm::mat4 m = matrixRows(sprite, "mBbL2W");
        if (std::fabs(glm::dot(glm::vec3(m[0]), glm::vec3(plain[0])) - 1.0f) < 1e-5f) {
            expectNear(m, plain);
            expectNear(matrixRows(sprite, "mBbL2P"), toGlm(m_camera.viewProjection) * plain);
            return;
        }
    }
    ADD_FAILURE() << "no camera roll cancels the model's";
}

TEST_F(BillboardTest, S3DVariantsOrientByTheBillboardCamera) {
    placeCamera({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    m_manager->setMatrix(0, Matrix4::identity());
    vxgl::S_CAMERA other = m_camera;
    other.eye = Vector4(7.0f, 8.0f, 9.0f, 1.0f);
    vxgl::CShader* follows = makeBillboard({{"Type", 2}, {"Switch", 0}, {"S3D", 1}});
    vxgl::CShader* own = makeBillboard({{"Type", 2}, {"Switch", 0}, {"S3D", 0}});
    ASSERT_NE(follows, nullptr);
    ASSERT_NE(own, nullptr);

    draw(follows);
    EXPECT_EQ(vec(follows, "BbPos", 3), (std::vector<float>{1, 2, 3})) << "no billboard camera: the shader's";
    vxgl::setBillboardCamera(&other);
    draw(follows);
    draw(own);
    EXPECT_EQ(vec(follows, "BbPos", 3), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(vec(own, "BbPos", 3), (std::vector<float>{1, 2, 3}));
}

TEST(BillboardHelpersTest, ColumnLengthsAndPlanarTurn) {
    const Matrix4 world = worldMatrix(0.7f, {2.0f, 3.0f, 4.0f});
    const Vector3 s = vxgl::billboardColumnLengths(world);
    const glm::mat4 g = toGlm(world);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(s[c], glm::length(glm::vec3(g[0][c], g[1][c], g[2][c])), 1e-5f) << c;
    float a = 0.0f;
    float b = 0.0f;
    vxgl::rotatePlanar(1.0f, 2.0f, 3.0f, 4.0f, &a, &b);
    EXPECT_EQ(a, 10.0f);
    EXPECT_EQ(b, 5.0f);
}
