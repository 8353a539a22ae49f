// Cluster box culling: box records, the buffers of the passes, and the shader's grid, header
// count and per-pass bindings recorded on a graphics device.
#include "../shader/ShaderDeviceFixture.h"
#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/material/ClusterBoxCulling.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace cluster_box_culling_test {

using BoxCulling = vxgl::CClusterBoxCullingShader;

// Records are addressed by index into one float array, so each check on a packed record is paired
// with a check that its neighbours kept their values.
TEST(ClusterBoxRecordTest, CompactAndTransformForms) {
    float boxes[3 * vxgl::kClusterBoxFloats];
    // The value -7 marks floats nobody has written; a packer that strays out of record 1 would
    // change the last float of record 0 or the first of record 2.
    std::fill(std::begin(boxes), std::end(boxes), -7.0f);
    // The size argument is the full extent, so (2, 4, 6) becomes half sizes (1, 2, 3). Float 3 is
    // then the length of the half diagonal, sqrt(1 + 4 + 9) = sqrt(14).
    vxgl::packBoxCompact(boxes, 1, Vector3(1.0f, 2.0f, 3.0f), Vector3(2.0f, 4.0f, 6.0f), Matrix4::identity());
    const float* compact = boxes + vxgl::kClusterBoxFloats;
    EXPECT_EQ(boxes[vxgl::kClusterBoxFloats - 1], -7.0f) << "record 0 untouched";
    EXPECT_EQ(compact[0], 1.0f);
    EXPECT_EQ(compact[2], 3.0f);
    EXPECT_FLOAT_EQ(compact[3], std::sqrt(14.0f));
    EXPECT_EQ(compact[4], 1.0f);
    EXPECT_FLOAT_EQ(compact[7], 1.5f) << "hz / (hx hy) = 3 / 2";
    // With no rotation the second scaled axis is (0, 2, 0), stored from float 8 on, so its half
    // size shows up in float 9.
    EXPECT_EQ(compact[9], 2.0f);
    EXPECT_EQ(compact[11], 0.0f);
    EXPECT_EQ(boxes[2 * vxgl::kClusterBoxFloats], -7.0f) << "record 2 untouched";

    // A flat box has no third axis: the factor is 0, not a division by zero.
    vxgl::packBoxCompact(boxes, 0, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 4.0f, 6.0f), Matrix4::identity());
    // The half size in x is 0 here, so hx * hy is 0 and the quotient 3 / 0 would be infinite
    // without the special case.
    EXPECT_EQ(boxes[7], 0.0f);

    // A quarter turn about Y: the rotation's rows, scaled by the half sizes, with the centre in w.
    Matrix4 turn = Matrix4::makeRotationY(1.5707964f);
    Quaternion q;
    Quaternion::fromRotationMatrix(&q, turn);
    // Both record forms must come out the same whether the rotation arrives as a matrix or as a
    // quaternion. The tolerance covers the rounding of the conversion between the two.
    for (int form : {0, 1}) {
        float fromMatrix[vxgl::kClusterBoxFloats], fromQuaternion[vxgl::kClusterBoxFloats];
        vxgl::packBox(form, fromMatrix, 0, Vector3(5.0f, 6.0f, 7.0f), Vector3(2.0f, 4.0f, 6.0f), turn);
        vxgl::packBoxFromQuaternion(form, fromQuaternion, 0, Vector3(5.0f, 6.0f, 7.0f), Vector3(2.0f, 4.0f, 6.0f), q);
        for (uint32_t k = 0; k < vxgl::kClusterBoxFloats; ++k)
            EXPECT_NEAR(fromMatrix[k], fromQuaternion[k], 1e-5f) << form << " " << k;
    }
    float transform[vxgl::kClusterBoxFloats];
    vxgl::packBoxTransform(transform, 0, Vector3(5.0f, 6.0f, 7.0f), Vector3(2.0f, 4.0f, 6.0f), turn);
    // The half sizes are 1, 2 and 3, so the first row carries no factor. The centre 5, 6, 7 lands
    // in floats 3, 7 and 11, the last of each group of four.
    const float expected[12] = {turn.at(0, 0), turn.at(0, 1), turn.at(0, 2), 5.0f,
                                2.0f * turn.at(1, 0), 2.0f * turn.at(1, 1), 2.0f * turn.at(1, 2), 6.0f,
                                3.0f * turn.at(2, 0), 3.0f * turn.at(2, 1), 3.0f * turn.at(2, 2), 7.0f};
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(transform[k], expected[k]) << k;
    float untouched[vxgl::kClusterBoxFloats] = {};
    // Float 3 is a telling place to look: the transform form would put the centre's 5 there and
    // the compact form the radius sqrt(14), so a 0 means neither form ran.
    vxgl::packBox(2, untouched, 0, Vector3(5.0f, 6.0f, 7.0f), Vector3(2.0f, 4.0f, 6.0f), turn);
    EXPECT_EQ(untouched[3], 0.0f) << "an unknown form writes nothing";

    uint32_t words[3] = {7, 7, 7};
    // The count is in bits and rounds up to whole words: 33 bits need two, and the second is set
    // completely, not just in its lowest bit. The 7 in the third word guards the end.
    vxgl::fillWords(words, 33, true);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
    EXPECT_EQ(words[2], 7u) << "33 bits are two words";
    // Exactly 32 bits are one word, so rounding up must not add another: word 1 keeps the ones
    // from the call before.
    vxgl::fillWords(words, 32, false);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
}

// Supplies the camera, builds a shader from a file assembled in memory, and reads back what the
// shader recorded in the device's command stream.
class ClusterBoxCullingTest : public materialtest::ShaderDeviceFixture {
protected:
    // The values are picked to be recognisable in results: the projection's y scale of 4 inverts
    // to 0.25, and the far plane of 100000 differs from the 50000 at which the slices end.
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        m_camera.projection = Matrix4::identity();
        m_camera.projection.at(1, 1) = 4.0f;
        m_camera.nearPlane = 10.0f;
        m_camera.farPlane = 100000.0f;
        m_camera.fov = 1.0f;
        m_camera.aspect = 16.0f / 9.0f;
        m_camera.zoom = 1.0f;
    }
    // Two compute passes over one parameter set of setBytes bytes holding words.
    BoxCulling* makeShader(std::vector<int32_t> words, uint32_t setBytes = 44) {
        shaderfile::ShaderFileDesc desc;
        desc.targetCode = 44;
        desc.passCount = 2;
        desc.programs[5].push_back(shaderfile::programContainer(5));
        desc.parameterSetSize = setBytes;
        // Short word lists are padded with zeros to the size of the set and long ones cut, so the
        // copy below reads exactly setBytes bytes. The default of 44 bytes holds words 0 to 10.
        words.resize(setBytes / 4);
        std::vector<uint8_t> set(setBytes);
        std::memcpy(set.data(), words.data(), setBytes);
        desc.parameterSets.push_back(set);
        for (int i = 0; i < 4; ++i)
            desc.techniques.push_back({-1, -1, -1, -1, -1, 0, -1});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        // A file that fails to load gives null, which the callers catch with ASSERT_NE before they
        // use the shader.
        if (file == nullptr)
            return nullptr;
        return static_cast<BoxCulling*>(
            vxgl::createShader<BoxCulling>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    // The device's current write position. Two such positions enclose the commands recorded
    // between them, provided both point into the same stretch of memory.
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // The buffer and view bindings recorded since from: "t<register>" and "u<view>".
    std::vector<std::string> bindingsSince(const uint32_t* from) const {
        const std::vector<uint32_t> words(from, cursor());
        std::istringstream lines(
            testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
        // The names are kept in recorded order and repeats are not removed, so comparing two lists
        // also compares the order of binding.
        std::vector<std::string> bindings;
        for (std::string line; std::getline(lines, line);) {
            const size_t open = line.find('(');
            // The first argument is parsed as hexadecimal only when it starts with a 0, as in
            // 0x200; a line without such an argument counts as 0.
            const uint32_t high = open != std::string::npos && line[open + 1] == '0'
                                      ? uint32_t(std::stoul(line.substr(open + 1), nullptr, 16))
                                      : 0;
            // rfind with position 0 is a prefix test. For resources the register sits above the
            // low 8 bits, so 0x200 reads as t2, while views use the number unshifted.
            if (line.rfind("SHADER_RESOURCE_OBJECT", 0) == 0)
                bindings.push_back("t" + std::to_string(high >> 8));
            else if (line.rfind("COMPUTE_UAV", 0) == 0)
                bindings.push_back("u" + std::to_string(high));
        }
        return bindings;
    }
    int32_t intRow(BoxCulling* shader, uint32_t row) {
        int32_t value = 0;
        // The row stores the integer's bits in float elements. They are copied, not converted: the
        // bits of 7680 read as a float are a tiny number that would convert to 0.
        std::memcpy(&value, shader->getParameterTable()->row(row).elements(), 4);
        return value;
    }
};

// The grid is 1280 / 64 = 20 by 720 / 64 = 11.25, rounded up to 12, by 16 slices, which makes 3840
// clusters. The loop runs it with two and with three headers per cluster.
TEST_F(ClusterBoxCullingTest, GridDispatchAndClusterHeadersOfAFullHdScreen) {
    for (int32_t threeHeaders : {0, 1}) {
        // Word 0 is the tile size, word 1 the slice count, word 3 turns the pre-pass on and word 5
        // selects the third header.
        BoxCulling* shader = makeShader({64, 16, 0, 1, 0, threeHeaders});
        ASSERT_NE(shader, nullptr);
        EXPECT_NE(shader->getFlags() & 1u, 0u);
        EXPECT_NE(shader->getCounterBuffer(), nullptr);
        EXPECT_EQ(intRow(shader, BoxCulling::ROW_BOX_COUNT), 0);
        float maxZ = 0.0f;
        std::memcpy(&maxZ, shader->getParameterTable()->row(BoxCulling::ROW_BOX_MAX_Z).elements(), 4);
        // This row holds a real float, unlike the integer rows, and starts at the largest finite
        // value before anything sets it.
        EXPECT_EQ(maxZ, FLT_MAX);
        shader->setScreenSize(1280, 720);
        // 16 slices have 17 boundaries, so the array is one longer than the count passed with it.
        float slices[17];
        vxgl::computeSliceDistances(slices, 16, 10.0f, 500.0f, 50000.0f);
        shader->setSliceDistances(slices, 16);
        uint32_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(shader->getDispatchSize(1, &x, &y, &z));
        EXPECT_EQ(x, 20u);
        EXPECT_EQ(y, 12u);
        EXPECT_EQ(z, 16u);
        ASSERT_TRUE(shader->getDispatchSize(0, &x, &y, &z));
        // Pass 0 runs as a single group, 1 x 1 x 1, which the sum stands for.
        EXPECT_EQ(x + y + z, 3u);
        // The value 99 shows that a pass without a dispatch size returns false and leaves the
        // outputs as they were.
        x = 99;
        EXPECT_FALSE(shader->getDispatchSize(2, &x, &y, &z));
        EXPECT_EQ(x, 99u);

        // The calls go begin, then setPass, apply and clearPass2 for each pass, then end. The
        // header count and the planes are read after apply, once they have been computed.
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        // 3840 clusters times 3 headers are 11520, times 2 they are 7680.
        EXPECT_EQ(intRow(shader, BoxCulling::ROW_CLUSTER_HEADERS), threeHeaders != 0 ? 11520 : 7680);
        // The pre-pass frustum: unit normals, left and right mirrored, far at the last slice.
        const float* planes = shader->getFrustumPlanes();
        // The array holds six planes of four floats, the normal first and the distance last.
        for (int p = 0; p < 6; ++p)
            EXPECT_NEAR(std::hypot(planes[4 * p], planes[4 * p + 1], planes[4 * p + 2]), 1.0f, 1e-5f) << p;
        EXPECT_NEAR(planes[0], -planes[4], 1e-5f);
        // Element 23 is the distance of plane 5. It follows the last slice boundary, not the
        // camera's far plane of 100000.
        EXPECT_NEAR(std::fabs(planes[23]), 50000.0f, 10.0f) << "the far plane at the last slice";
        shader->clearPass2();
        ASSERT_TRUE(shader->setPass(1));
        shader->apply();
        // Element 5 is row 1, column 1 of the inverse, so the projection's 4 becomes 1 / 4.
        EXPECT_FLOAT_EQ(shader->getInverseProjection()[5], 0.25f);
        shader->clearPass2();
        shader->end();
        shader->release();
    }
}

// A zero-height view (width over 0) or an aspect of 0 from data: the pre-pass planes stay finite,
// those of a square view.
TEST_F(ClusterBoxCullingTest, DegenerateAspectGivesTheSquareViewsPlanes) {
    // A new shader is made for each aspect so that no planes carry over from the run before. The
    // result leaves through a parameter because ASSERT macros need a function returning void.
    auto planesWithAspect = [&](float aspect, float out[24]) {
        m_camera.aspect = aspect;
        // Word 3 has to be 1: without the pre-pass the planes are not computed and stay 0, and the
        // comparison would prove nothing.
        BoxCulling* shader = makeShader({64, 4, 0, 1});
        ASSERT_NE(shader, nullptr);
        shader->setScreenSize(64, 64);
        float slices[5];
        vxgl::computeSliceDistances(slices, 4, 10.0f, 500.0f, 5000.0f);
        shader->setSliceDistances(slices, 4);
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        std::memcpy(out, shader->getFrustumPlanes(), 24 * sizeof(float));
        shader->clearPass2();
        shader->end();
        shader->release();
    };
    float square[24];
    planesWithAspect(1.0f, square);
    // Infinity is what a width divided by a zero height gives, and NaN is what 0 / 0 gives.
    for (float aspect : {0.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        float planes[24];
        planesWithAspect(aspect, planes);
        for (int k = 0; k < 24; ++k) {
            // Finiteness needs its own check because two equal infinities would pass the
            // comparison that follows.
            EXPECT_TRUE(std::isfinite(planes[k])) << "aspect " << aspect << ", element " << k;
            EXPECT_FLOAT_EQ(planes[k], square[k]) << "aspect " << aspect << ", element " << k;
        }
    }
}

// No input buffers are set on the shader, so the recorded registers follow from the parameter
// words alone and not from which buffers happen to exist.
TEST_F(ClusterBoxCullingTest, EachPassBindsByItsWords) {
    // Word 3 is the pre-pass switch; words 4, 8 and 9 add the optional buffers. With the pre-pass,
    // t2 and t4 go to pass 0 and pass 1 reads t1; without it pass 1 takes t2 and t4 itself.
    const struct {
        const char* what;
        std::vector<int32_t> words;
        std::vector<std::string> pass0, pass1;
    } cases[] = {
        {"no words", {64, 4}, {"u1"}, {"t0", "u0", "u1"}},
        {"pre-pass", {64, 4, 0, 1}, {"t0", "u0", "u1"}, {"t1", "t0", "u0", "u1"}},
        {"pre-pass with all buffers",
         {64, 4, 0, 1, 1, 0, 0, 0, 1, 1},
         {"t0", "t2", "t4", "u0", "u1"},
         {"t1", "t3", "t0", "u0", "u1"}},
        {"all buffers without the pre-pass",
         {64, 4, 0, 0, 1, 0, 0, 0, 1, 1},
         {"u1"},
         {"t2", "t4", "t3", "t0", "u0", "u1"}},
    };
    for (const auto& c : cases) {
        BoxCulling* shader = makeShader(c.words);
        ASSERT_NE(shader, nullptr) << c.what;
        shader->setScreenSize(64, 64);
        ASSERT_TRUE(shader->begin());
        for (int32_t pass : {0, 1}) {
            const std::vector<std::string>& expected = pass == 0 ? c.pass0 : c.pass1;
            ASSERT_TRUE(shader->setPass(pass));
            // The position is taken after setPass, so commands recorded by the selection are not
            // counted as bindings of apply.
            const uint32_t* from = cursor();
            shader->apply();
            EXPECT_EQ(bindingsSince(from), expected) << c.what << ", pass " << pass;
            from = cursor();
            // Clearing has to touch the same registers in the same order as apply, or a buffer
            // would stay bound after the pass.
            shader->clearPass2();
            EXPECT_EQ(bindingsSince(from), expected) << c.what << ", pass " << pass << " unbinds what it bound";
        }
        shader->end();
        if (!shader->hasBoxPrepass()) {
            for (int k = 0; k < 24; ++k)
                EXPECT_EQ(shader->getFrustumPlanes()[k], 0.0f) << c.what << ": no pre-pass, no planes";
        }
        shader->release();
    }
}

// Covers reference counts, the clamp of the slice count, and writes at and beyond the end of the
// parameter set.
TEST_F(ClusterBoxCullingTest, LinksSlicesAndWordsStayInTheirBounds) {
    BoxCulling* shader = makeShader({64, 4, 0, 1});
    ASSERT_NE(shader, nullptr);
    vxgl::CDX11Buffer* boxes = vxgl::createBoxBuffer(m_device, 4, 8);
    ASSERT_NE(boxes, nullptr);
    shader->setBoxBuffer(boxes);
    shader->setBoxBuffer(boxes);
    // One reference belongs to the test and one to the shader. Setting the buffer a second time
    // must neither add a link nor drop the existing one.
    EXPECT_EQ(boxes->getRefCount(), 2) << "setting the same buffer again";

    float many[80];
    // Each float equals its index, so a value read back tells which source element it came from.
    for (int i = 0; i < 80; ++i)
        many[i] = float(i);
    shader->setSliceDistances(many, 64);
    EXPECT_EQ(shader->getSliceDistances()[64], 64.0f) << "64 slices fill all 65 floats";
    // Element 64 comes from many[10 + 64], hence 74. Without the clamp, 70 slices would read 71
    // floats from index 10 on, one past the end of the array.
    shader->setSliceDistances(many + 10, 70);
    EXPECT_EQ(shader->getSliceDistances()[64], 74.0f) << "kept to 64 slices";
    int32_t word = 0;
    // Byte 4 is word 1, the slice count. It holds the clamped 64 and not the requested 70, so the
    // shader's word agrees with the stored distances.
    std::memcpy(&word, shader->getLiveParameterSet() + 4, 4);
    EXPECT_EQ(word, 64);
    // The argument is a byte offset, not a word index: 40 is word 10, the last one in a 44-byte
    // set.
    shader->setParameterSetWord(40, 5);
    std::memcpy(&word, shader->getLiveParameterSet() + 40, 4);
    EXPECT_EQ(word, 5);
    // Offset 44 is the first byte past the set and 1000 lies far beyond it; neither may be
    // written.
    shader->setParameterSetWord(44, 5);
    shader->setParameterSetWord(1000, 5);

    const uint8_t a[44] = {};
    uint8_t b[44] = {};
    b[40] = 1;
    EXPECT_FALSE(shader->isParameterSetEqual(a, b)) << "word 10 counts";
    shader->release();
    EXPECT_EQ(boxes->getRefCount(), 1) << "the shader's links go with it";
    boxes->release();

    // A set of one word has no slice word: the count is not written past it.
    BoxCulling* tiny = makeShader({64}, 4);
    ASSERT_NE(tiny, nullptr);
    // The count lives in word 1, at bytes 4 to 7, which a 4-byte set does not have, so the
    // reported count stays 0 although 8 slices were passed.
    tiny->setSliceDistances(many, 8);
    EXPECT_EQ(tiny->getSliceCount(), 0);
    EXPECT_FALSE(tiny->usesThirdBuffer());
    tiny->release();
}

TEST_F(ClusterBoxCullingTest, BuffersAreSizedAndFilled) {
    // Sizes are in bytes. 33 mask bits take two words, 3 boxes take 12 floats each, and 9 list
    // entries take 10 words. Cluster indices are 2 bytes each: 3840 clusters with 2 headers are
    // 7680 elements, plus a pool of 100.
    const struct {
        const char* what;
        vxgl::CDX11Buffer* buffer;
        uint64_t bytes;
        bool shaderView, unorderedView;
    } cases[] = {
        {"mask", vxgl::createBoxMaskBuffer(m_device, 33, 0x88), 8, true, true},
        {"boxes", vxgl::createBoxBuffer(m_device, 3, 8), 144, true, false},
        {"counter", vxgl::createBoxCounterBuffer(m_device), 4, true, true},
        {"cluster indices", vxgl::createClusterBoxIndexBuffer(m_device, 100, 20, 12, 16, false), 2 * (100 + 7680), true, true},
        {"cluster indices, three headers", vxgl::createClusterBoxIndexBuffer(m_device, 0, 20, 12, 16, true), 2 * 11520, true, true},
        {"index list", vxgl::createBoxIndexListBuffer(m_device, 9), 40, true, true},
        {"16-bit indices", vxgl::createBoxIndex16Buffer(m_device, 6, 0x80), 12, false, true},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.buffer, nullptr) << c.what;
        EXPECT_EQ(c.buffer->getSize(), c.bytes) << c.what;
        EXPECT_EQ(c.buffer->getShaderView() != nullptr, c.shaderView) << c.what;
        EXPECT_EQ(c.buffer->getUnorderedView() != nullptr, c.unorderedView) << c.what;
    }
    EXPECT_EQ(vxgl::createBoxBuffer(m_device, 0, 8), nullptr) << "no empty buffers";
    // 0x10000000 records of 48 bytes are 3 * 2^32 bytes. A 32-bit product would wrap to exactly 0,
    // so the size has to be checked in a wider type.
    EXPECT_EQ(vxgl::createBoxBuffer(m_device, 0x10000000, 8), nullptr) << "past a 32-bit size";

    // Ones come first and zeros second, so the second round also proves that old contents are
    // overwritten. Index 5 is the 40-byte index list, so the order of the table matters here.
    for (bool set : {true, false}) {
        ASSERT_TRUE(vxgl::fillBuffer(cases[5].buffer, set));
        void* memory = nullptr;
        // lock returns the size in bytes, and the 40 bytes are the 10 words read below.
        ASSERT_EQ(cases[5].buffer->lock(&memory, vxgl::GPU_LOCK_READ), 40u);
        const auto* words = static_cast<const uint32_t*>(memory);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(words[k], set ? 0xFFFFFFFFu : 0u) << k;
        cases[5].buffer->unlock();
    }
    EXPECT_FALSE(vxgl::fillBuffer(nullptr, true));
    // The table owns the one reference that each create call returned.
    for (const auto& c : cases)
        c.buffer->release();
}

} // namespace cluster_box_culling_test
