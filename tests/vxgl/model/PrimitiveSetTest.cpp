// Drawing primitive sets of a model written by the model tool: palette uploads, material and
// parameter hand-over, the layout, index and vertex commands recorded only on change, instanced
// draws, the checks of submesh words, and sorted lists drawn in shader runs. The recorded words are
// read back through the display-list disassembler.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "ModelFileWriter.h"
#include "vxgl/model/EngineSceneCoordinator.h"
#include "platform/display/GpuDisplay.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelInstanceContext.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/model/PrimitiveSet.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/shader/MotionBlurShader.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

using modelfile::word;

// A shader without a file that logs what the drawing asks of it.
class LoggingShader : public vxgl::CShader {
public:
    // A null log is allowed: the call log then stays empty, while applies and textureParameters
    // are still collected.
    explicit LoggingShader(std::vector<std::string>* log, std::string name, uint32_t passes = 1)
        : m_log(log), m_name(std::move(name)), m_passes(passes) {
        // The shader holds a reference on its manager, as set-up would take.
        m_manager = vxgl::CShaderStateManager::getInstance();
        // The instance can be absent, as the material tests at the end create no manager
        // themselves.
        if (m_manager != nullptr)
            m_manager->addRef();
    }
    bool begin() override {
        add("begin");
        return true;
    }
    void end() override { add("end"); }
    uint32_t getPassCountCommitted() override { return m_passes; }
    // The call is logged before the range check, so a refused pass would show up in the log too. A
    // negative pass turns into a large unsigned number and is refused as well.
    bool setPass(int32_t pass) override {
        add("pass" + std::to_string(pass));
        return uint32_t(pass) < m_passes;
    }
    void clearPass() override { add("clear"); }
    void flushDeferredParameters() override { add("flush"); }
    // Counted instead of logged, so the expected logs of shader runs do not depend on how many
    // submeshes an entry has.
    void apply() override { ++applies; }
    // Stores name@index=value, where the value is just the first byte behind the pointer. That is
    // enough for the model's small texture number: "sTex@4=6".
    void setTextureParameter(uint32_t index, const void* value, const char* name) override {
        textureParameters.push_back(std::string(name) + "@" + std::to_string(index) + "=" +
                                    std::to_string(*static_cast<const uint8_t*>(value)));
    }
    void add(const std::string& what) {
        if (m_log != nullptr)
            m_log->push_back(m_name + "." + what);
    }
    int applies = 0;
    std::vector<std::string> textureParameters;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    uint32_t m_passes;
};

// Takes two cursor readings of the same recording, the first made before the drawing. When nothing
// was recorded between them the answer is an empty vector, which the tests for skipped draws rely
// on.
std::vector<std::string> lines(const uint32_t* from, const uint32_t* to) {
    std::istringstream text(testsupport::disassembleDisplayList(from, to));
    std::vector<std::string> out;
    for (std::string line; std::getline(text, line);)
        out.push_back(line);
    return out;
}

// Cuts each line at its first space or parenthesis, so "DRAW_INDEXED(0x4) 0x0 0x3" becomes
// "DRAW_INDEXED". A line with neither is kept whole.
std::vector<std::string> names(const std::vector<std::string>& commands) {
    std::vector<std::string> out;
    for (const std::string& line : commands)
        out.push_back(line.substr(0, line.find_first_of(" (")));
    return out;
}

// A name has to be followed by the end of the line, a space or a parenthesis. A bare prefix match
// would count DRAW_INDEXED_INSTANCED as DRAW_INDEXED.
std::vector<std::string> only(const std::vector<std::string>& commands, const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& line : commands)
        if (line.rfind(name, 0) == 0 && (line.size() == name.size() || line[name.size()] == ' ' || line[name.size()] == '('))
            out.push_back(line);
    return out;
}

modelfile::MeshEntry meshEntry(const std::string& name, std::vector<uint32_t> submeshes, uint16_t kind = 0,
                               uint16_t value16 = 0) {
    modelfile::MeshEntry entry;
    entry.name = name;
    entry.kind = kind;
    entry.value16 = value16;
    entry.submeshes = std::move(submeshes);
    return entry;
}

// The translation sits in the last row of the matrix. The palette upload turns it into the fourth
// column of three rows, where the register checks look for it.
std::array<float, 16> translation(float x) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
}

// Two bones; palette 0 {bone 0 as it is, bind matrix 1 x bone 1}, palette 1 empty. Submesh 0 draws
// two ranges of 3 indices, submesh 1 names format record 9 (none), submesh 2 one range of 6 with
// material 1. Entries: BODY [0, 1, 2], ARM [2], CLOTH (cloth record of the base model) [0], HAIR [0].
std::vector<uint8_t> drawableModel() {
    modelfile::ModelFile file;
    modelfile::Skeleton skeleton;
    skeleton.first = {0, 1};
    for (int b = 0; b < 2; ++b)
        skeleton.bones.push_back({1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1});
    modelfile::addSkeleton(file, skeleton);
    // The two matrices differ in x so that an uploaded palette entry tells which one it was built
    // from: the drawing test expects the 7.
    modelfile::addMatrices(file, {translation(100.0f), translation(7.0f)});
    modelfile::Geometry g;
    g.version = word("0500");
    std::array<uint8_t, 64> format{};
    format[28] = 5; // word 7: the format mask
    g.section1 = {format};
    modelfile::Material plain;
    plain.textures.push_back({});
    // The second material differs from the first in its texture index alone, 3, which later shows
    // whose material the shader received last.
    modelfile::Material second = plain;
    second.textures[0][0] = 3;
    g.materials = {plain, second};
    // The upper 16 bits of the second word are the index in the shader. 0xFFFF marks a parameter
    // the shader does not have, so it must be skipped, while sTex goes to index 4 with value 6.
    modelfile::Parameter skipped{"gone", 0xFFFF0000u, 1, 1, {9, 0, 0, 0}};
    modelfile::Parameter texture{"sTex", (4u << 16) | 1u, 1, 1, {6, 0, 0, 0}};
    g.parameterSets = {{skipped, texture}};
    g.vertexBuffers = {{12, 0, std::vector<uint8_t>(36, 1)}};
    modelfile::VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}};
    g.layouts = {layout};
    g.palettes = {{{0, 0, 0}, {1, 5, 1}}, {}};
    // Six indices cover the ranges used below: 0 to 2, 3 to 5, and all six.
    g.indexBuffers = {{16, 0, {0, 1, 2, 2, 1, 0}}};
    g.submeshes.resize(3);
    for (modelfile::Submesh& s : g.submeshes) {
        s.words[0] = 1; // the model's own format record
        s.words[4] = 2;
    }
    // A range ends with its first index and its count, and its leading 4 comes back in the
    // command: {4, 0, 0, 3, 3} records as DRAW_INDEXED(0x4) 0x3 0x3.
    g.submeshes[0].ranges = {{4, 0, 0, 0, 3}, {4, 0, 0, 3, 3}};
    // The submesh is otherwise complete and has a range of its own, so its missing draw can only
    // come from the format record number.
    g.submeshes[1].words[3] = 9;
    g.submeshes[1].ranges = {{4, 0, 0, 0, 3}};
    g.submeshes[2].words[6] = 1;
    g.submeshes[2].ranges = {{4, 0, 0, 0, 6}};
    modelfile::MeshGroup group;
    // The order matters: the fixture copies these entries into m_sets by position, and the tests
    // pick them by number, 0 for BODY up to 3 for HAIR.
    group.lists[0] = {meshEntry("BODY", {0, 1, 2}), meshEntry("ARM", {2}), meshEntry("CLOTH", {0}, 1, 0x8000 | 20003),
                      meshEntry("HAIR", {0}, 3)};
    g.meshGroups = {group};
    modelfile::addGeometry(file, g);
    return modelfile::writeModelFile(file);
}

class PrimitiveSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display controls are global to the process. They are reset here and again in
        // TearDown so that settings do not carry over between tests.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_memory.resize(1u << 20);
        m_heap.init(m_memory.data(), m_memory.size(), 4, 4, 16);
        // The manager has to exist before a test builds its LoggingShader, whose constructor
        // fetches the instance.
        m_manager = vxgl::CShaderStateManager::create(m_device, &m_deviceAllocator);
        ASSERT_NE(m_manager, nullptr);
        const std::vector<uint8_t> bytes = drawableModel();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        m_model = vxgl::CModelData::CreateModelData(stream, m_device, &m_heap, nullptr);
        ASSERT_NE(m_model, nullptr);
        ASSERT_TRUE(m_object.setup(&m_heap, m_model, nullptr));
        m_bones[0] = Matrix4::identity();
        m_bones[1] = Matrix4::identity();
        // Bone 1 moves along y while its bind matrix moves along x, so the two factors of the
        // uploaded product can be read apart.
        m_bones[1].at(3, 1) = 2.0f;
        // The object is handed the fixture's own array, and the record below points at the same
        // one. TearDown takes the pointer back before it releases the model.
        m_object.setNodeMatrices(m_bones, 2);
        m_record.boneMatrices = m_bones;
        m_record.modelObject = &m_object;
        const vxgl::S_MODEL_MESH_GROUP* group = m_model->getMeshGroups()->groupOfKind(0, 0);
        // The bound has to match both the four entries of drawableModel and the size of m_sets.
        for (uint32_t i = 0; i < 4; ++i) {
            m_sets[i].meshEntry = group->entries()[i];
            m_sets[i].modelObject = &m_object;
        }
    }

    // Releases in reverse order of set-up: the object lets go of the matrices and the model first,
    // then the model, the manager and the device follow.
    void TearDown() override {
        m_object.setNodeMatrices(nullptr, 0);
        m_object.releaseModelData();
        if (m_model != nullptr)
            m_model->release();
        if (m_manager != nullptr)
            m_manager->release();
        m_device->release();
        // This turns each test into a leak check: a scene, light context or instance context that
        // was taken from the heap and not released fails here. The model lives in the same heap,
        // so the check has to come after its release.
        EXPECT_EQ(m_heap.getUsedBlockCount(), 0);
        platform::gpu::resetDisplayControls();
    }

    // A scene open over an empty light context (handed back for its release) with shaders in slots
    // 1 and 2, and the first two sets keyed to those slots; null when it cannot open.
    vxgl::CScene* openScene(vxgl::CShader* slot1, vxgl::CShader* slot2, vxgl::CSceneContext** lights) {
        vxgl::CScene* scene = vxgl::CScene::create(m_device, &m_heap);
        *lights = vxgl::CSceneContext::create(0, &m_heap);
        if (scene == nullptr || *lights == nullptr)
            return scene;
        // The slot number is what an entry's materialKey is matched against, so slot1 draws the
        // entries with key 1.
        scene->setShader(1, slot1);
        scene->setShader(2, slot2);
        const vxgl::S_CAMERA view{};
        if (!scene->beginScene(&view, nullptr, *lights)) {
            scene->release();
            return nullptr;
        }
        // The keys are written into the fixture's sets when the scene opens. A test that copies a
        // set to vary it must do so after this call, or the copy has no key.
        m_sets[0].materialKey = 1;
        m_sets[1].materialKey = 2;
        return scene;
    }

    // Draws one entry in a pass and answers the recorded commands.
    std::vector<std::string> draw(vxgl::S_SG_PRIMSET_DRAW_STATE& state, int set, vxgl::CShader* shader, int32_t pass = 0) {
        // Read before drawing, since the cursor moves on with each recorded command.
        const uint32_t* from = m_device->getCursor();
        state.pass = pass;
        // The state belongs to the caller and remembers what is already bound. Passing the same
        // one again shows what is left out as unchanged; a fresh or reset one starts over.
        vxgl::drawPrimitive(state, {&m_record, &m_sets[set]}, m_device, shader);
        return lines(from, m_device->getCursor());
    }

    dx11test::CountingAllocator m_deviceAllocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    // Backs m_heap, so it must not be resized once init has been given its address.
    std::vector<uint8_t> m_memory;
    vxgl::CMemoryAllocator m_heap;
    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::CModelData* m_model = nullptr;
    vxgl::CModelObject m_object;
    // Both m_object and m_record hold pointers to this array.
    Matrix4 m_bones[2];
    vxgl::S_SG_PRIMSET_OBJECT m_record;
    vxgl::S_SG_PRIMSET m_sets[4];
};

TEST_F(PrimitiveSetTest, SubmeshesRecordTheirStateOnceAndSkipBadWords) {
    LoggingShader shader(nullptr, "s");
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    // The object record as the scene coordinators fill it: the bones come from the model object.
    vxgl::fillPrimsetObject(m_record, static_cast<const vxgl::CSGSceneCoordinator::S_SC_DRAW_RECORD*>(nullptr), &m_object);
    ASSERT_EQ(m_record.boneMatrices, m_object.getBoneMatrices());
    EXPECT_EQ(m_record.baseBoneMatrices, nullptr) << "no base object";
    EXPECT_EQ(m_record.skinningKind, 0);
    const std::vector<std::string> first = draw(state, 0, &shader);
    EXPECT_EQ(names(first), (std::vector<std::string>{"VERTEX_DECLARATION", "INDEX_STREAM", "VERTEX_STREAM",
                                                       "DRAW_INDEXED", "DRAW_INDEXED", "DRAW_INDEXED"}))
        << "the submesh with format record 9 is skipped; the third binds nothing new";
    EXPECT_EQ(only(first, "DRAW_INDEXED"),
              (std::vector<std::string>{"DRAW_INDEXED(0x4) 0x0 0x3", "DRAW_INDEXED(0x4) 0x3 0x3",
                                        "DRAW_INDEXED(0x4) 0x0 0x6"}));
    // One apply for each submesh drawn, not for each range: submesh 0 with its two ranges and
    // submesh 2. The draw count below goes by ranges, 2 + 1.
    EXPECT_EQ(shader.applies, 2);
    EXPECT_EQ(state.drawCount, 3);
    EXPECT_EQ(state.lastShader, &shader);
    EXPECT_EQ(shader.getTextureList().entries[0].textureIndex, 3) << "the last submesh's material";
    EXPECT_EQ(shader.textureParameters, (std::vector<std::string>{"sTex@4=6", "sTex@4=6"}))
        << "shader index 0xFFFF is never written";

    // Palette entry 0 uploads the bone itself, entry 1 the bind matrix times the bone.
    const float* registers = m_manager->getMatrixRegisters(1);
    // Each matrix takes three rows of four floats, so elements 3 and 7 are the fourth column of
    // the first two rows. The 7 and the 2 together show that bind matrix and bone were multiplied.
    ASSERT_NE(registers, nullptr);
    EXPECT_EQ(registers[3], 7.0f) << "x translation of bind 1";
    EXPECT_EQ(registers[7], 2.0f) << "y translation of bone 1";

    // The same record and shader again: no palette upload, no repeated declaration.
    std::memset(const_cast<float*>(registers), 0, 12 * sizeof(float));
    // ARM consists of submesh 2 alone, which was the last one drawn before, so its layout,
    // buffers, material and palette are all in place.
    const std::vector<std::string> again = draw(state, 1, &shader);
    EXPECT_EQ(names(again), (std::vector<std::string>{"DRAW_INDEXED"}));
    // The registers were cleared by hand above. A second upload would have put the 7 back, so the
    // zero proves there was none.
    EXPECT_EQ(m_manager->getMatrixRegisters(1)[3], 0.0f) << "one palette upload per object, palette and shader";
}

TEST_F(PrimitiveSetTest, ASubmeshIsLeftOutOnlyWhenEveryNodeOfItsPaletteIsHidden) {
    LoggingShader shader(nullptr, "s");
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    // Palette 0 names bones 0 and 1: one shown bone keeps the submeshes drawn.
    m_object.setNodeHidden(1, true);
    // Submeshes 0 and 2 give three draws between them; the one with the bad format record stays
    // out whatever the nodes do.
    EXPECT_EQ(only(draw(state, 0, &shader), "DRAW_INDEXED").size(), 3u);
    m_object.setNodeHidden(0, true);
    // Forgets what the previous draw left bound, so the missing draws below come from the hidden
    // nodes and not from cached state.
    state.reset();
    EXPECT_TRUE(only(draw(state, 0, &shader), "DRAW_INDEXED").empty());
    m_object.setNodeHidden(1, false);
    m_object.setNodeHidden(0, false);
    state.reset();
    EXPECT_EQ(only(draw(state, 0, &shader), "DRAW_INDEXED").size(), 3u);
    // Nodes -1 and 40 lie outside the two-bone skeleton and must answer false. Nodes 0 and 1
    // confirm that showing them again took effect.
    for (int32_t node : {-1, 0, 1, 40})
        EXPECT_FALSE(m_object.isNodeHidden(node)) << node;
}

TEST(ModelObjectHiddenNodes, AHiddenNodeHidesItsSubtreeAndBaseBonesStayDrawn) {
    vxgl::S_MODEL_DATA_DESC desc;
    // Node 0 is the parent of 1 and 3, and 1 is the parent of 2. Hiding 1 must therefore reach
    // down to 2 but neither up to 0 nor across to 3.
    desc.nodes.resize(4);
    desc.nodes[1].parent = 0;
    desc.nodes[2].parent = 1;
    desc.nodes[3].parent = 0;
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 4;
    desc.groups = {group};
    vxgl::CModelData* model = vxgl::CModelData::create(desc);
    ASSERT_NE(model, nullptr);
    {
        // The inner block ends the object before the model's last reference is released.
        vxgl::CModelObject object;
        ASSERT_TRUE(object.setup(nullptr, model, nullptr));
        object.setNodeHidden(1, true);
        EXPECT_TRUE(object.isNodeHidden(1));
        EXPECT_TRUE(object.isNodeHidden(2)) << "a child of the hidden node";
        EXPECT_FALSE(object.isNodeHidden(0));
        EXPECT_FALSE(object.isNodeHidden(3));

        // The palette check is given the head alone and finds the entries right behind it in
        // memory, so the two members must stay adjacent and in this order.
        struct Palette {
            vxgl::S_MODEL_PALETTE head;
            vxgl::S_MODEL_PALETTE_ENTRY entries[2];
        };
        const auto hidden = [&](uint32_t a, uint32_t b, uint32_t count) {
            // The last word of an entry names the node; the other two play no part in these
            // checks. The count may be lower than the two entries present, as in the empty case.
            Palette palette{{count}, {{0, 0, a}, {0, 0, b}}};
            return object.isPaletteHidden(palette.head);
        };
        EXPECT_TRUE(hidden(1, 2, 2));
        EXPECT_FALSE(hidden(2, 3, 2)) << "one shown node keeps the submesh";
        // Node 1 of this object is hidden, but the bit makes the entry refer to the base object's
        // skeleton, which this object's hidden nodes do not cover.
        EXPECT_FALSE(hidden(1 | vxgl::CModelObject::kBaseSkeletonBit, 2, 2)) << "a bone of the base object";
        EXPECT_FALSE(hidden(1, 2, 0)) << "an empty palette";
        object.releaseModelData();
        EXPECT_FALSE(object.hasHiddenNodes()) << "the nodes went with their model data";
        EXPECT_FALSE(object.isNodeHidden(1));
    }
    model->release();
}

TEST_F(PrimitiveSetTest, PrecomputedPalettesAndHistoryRows) {
    LoggingShader shader(nullptr, "s");
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    std::vector<Vector4> rows(12);
    // Each row carries its own number in x, so a value found in the registers tells which row it
    // came from.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = Vector4(float(i), 0.0f, 0.0f, 0.0f);
    // With this set, the rows are uploaded as they are instead of being built from the bone
    // matrices.
    m_record.precomputedPalette = rows.data();
    m_record.historyMode = 2;
    draw(state, 1, &shader);
    // Entry ARM starts at palette row 0; history mode 2 doubles the two entries into twelve rows.
    const float* uploaded = m_manager->getMatrixRegisters(0);
    // Four floats to a row, so this is x of row 11, the last one: 2 entries * 3 rows * 2 for the
    // history. Without the doubling the upload would have stopped after row 5.
    EXPECT_EQ(uploaded[4 * 11], 11.0f);

    vxgl::CMotionBlurShader blur;
    EXPECT_TRUE(vxgl::CMotionBlurShader::isExactType(&blur));
    // A different shader class and a null pointer both have to answer false.
    EXPECT_FALSE(vxgl::CMotionBlurShader::isExactType(&shader));
    EXPECT_FALSE(vxgl::CMotionBlurShader::isExactType(nullptr));
}

TEST_F(PrimitiveSetTest, InstanceCountsOfThePassAndBadClothRecords) {
    LoggingShader shader(nullptr, "s");
    const vxgl::S_MODEL_INSTANCING_DESC::Source source{&m_record};
    // The 7 is the stream tag and the 48 the stride in bytes; both reappear in the vertex stream
    // command below.
    vxgl::S_MODEL_INSTANCING_DESC desc{&source, {7, 0, 0, 0}, {48, 0, 0, 0}, 8, 1};
    vxgl::CModelInstanceContext* instances = desc.createInstanceContext(1, 0, &m_heap, 0);
    ASSERT_NE(instances, nullptr);
    m_object.setInstanceContext(instances);
    // Counts and first instances are indexed by the pass in the draw state: nothing for pass 0,
    // five instances from number 2 on for pass 1.
    m_record.instanceCounts[0] = 0;
    m_record.instanceCounts[1] = 5;
    m_record.firstInstances[1] = 2;
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    EXPECT_TRUE(draw(state, 1, &shader, 0).empty()) << "pass 0 has no instances";
    const std::vector<std::string> back = draw(state, 1, &shader, 1);
    // The fourth number is the instance count; the first index and index count before it are those
    // of submesh 2's range.
    EXPECT_EQ(only(back, "DRAW_INDEXED_INSTANCED"), std::vector<std::string>{"DRAW_INDEXED_INSTANCED(0x4) 0x0 0x6 0x5"});
    const std::vector<std::string> streams = only(back, "VERTEX_STREAM");
    ASSERT_FALSE(streams.empty());
    // The offset 0x60 is 96, two instances of 48 bytes. The comparison keeps five characters from
    // the first space on, which is exactly " 0x60", and drops the rest of the line.
    EXPECT_EQ(streams[0].substr(0, streams[0].find(' ', 0) + 5), "VERTEX_STREAM(0x3007) 0x60")
        << "slot 7 (the stream tag), stride 48, first instance 2";
    // The object still points at the context, so it is detached before the release. The draws that
    // follow are plain ones again.
    m_object.setInstanceContext(nullptr);
    instances->release();

    // A cloth entry whose record lies in a base model that does not exist draws nothing.
    m_record.instanceCounts[1] = 0;
    // CLOTH has the top bit of its 16-bit value set, which sends the lookup to the base model, and
    // the object was set up with none.
    EXPECT_TRUE(draw(state, 2, &shader).empty());
    // Hair entries are prepared but no shader takes hair batches.
    const int applies = shader.applies;
    m_sets[3].hairPasses = 2;
    m_sets[3].hairLayers = 2;
    EXPECT_TRUE(draw(state, 3, &shader).empty());
    // One apply in all: the entry's state is prepared once, and neither the two passes nor the two
    // layers multiply it.
    EXPECT_EQ(shader.applies, applies + 1);
}

TEST_F(PrimitiveSetTest, SortedListsDrawInShaderRuns) {
    std::vector<std::string> log;
    LoggingShader one(&log, "one"), two(&log, "two", 2);
    vxgl::CSceneContext* lights = nullptr;
    vxgl::CScene* scene = openScene(&one, &two, &lights);
    ASSERT_NE(scene, nullptr);
    // Copied after openScene, so it carries key 2 and falls into the same shader run as m_sets[1].
    vxgl::S_SG_PRIMSET cullFree = m_sets[1];
    vxgl::S_SG_PRIMSET_OBJECT noCull = m_record;
    noCull.flags = 0x20;
    // This is the mode the list must save and bring back. It is set before the cursor is read, so
    // it does not show among the checked commands.
    m_device->setCullMode(3);
    const vxgl::S_SG_PRIMITIVE_ENTRY entries[] = {
        {&m_record, &m_sets[1]}, {&noCull, &cullFree}, {nullptr, nullptr}, {&m_record, &m_sets[0]}, {&m_record, &m_sets[1]},
    };
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    const uint32_t* from = m_device->getCursor();
    // The last argument picks the direction: true walks from the last entry to the first, while
    // the tests that pass false get their entries front to back.
    scene->drawPrimitiveList(5, entries, state, true);
    const std::vector<std::string> commands = lines(from, m_device->getCursor());
    // The empty entry in the middle neither draws nor shows in the log. The final run has no
    // two.end, because the shader is still begun when the list returns; it ends later, when
    // another shader takes over or the scene closes.
    EXPECT_EQ(log, (std::vector<std::string>{"two.begin", "two.pass0", "two.clear", "two.pass1", "two.clear",
                                             "two.flush", "two.end", "one.begin", "one.pass0", "one.clear",
                                             "one.flush", "one.end", "two.begin", "two.pass0", "two.clear",
                                             "two.pass1", "two.clear", "two.flush"}))
        << "runs from the last entry: two alone, one, then two's run of two entries pass by pass";
    // Each pass of two's last run draws the two entries last to first: the flag-0x20 entry with
    // cull mode 1 in pass 0 only.
    std::vector<std::string> culls = only(commands, "CULL_MODE");
    EXPECT_EQ(culls.back(), "CULL_MODE(0x3)") << "the saved cull mode comes back";
    EXPECT_NE(std::find(culls.begin(), culls.end(), "CULL_MODE(0x1)"), culls.end());
    // The device's record of the current mode must agree with the last command, or a later change
    // could be wrongly left out as a repeat.
    EXPECT_EQ(m_device->getRecordCache().cullMode, 3u);
    scene->endScene();
    scene->release();
    // The scene was opened over this context, so the context is released after it.
    lights->release();

    // A list of empty entries draws nothing and leaves the cull mode.
    vxgl::CScene* quiet = vxgl::CScene::create(m_device, &m_heap);
    // An entry needs both its object and its set; the second one has only the object and counts as
    // empty too.
    const vxgl::S_SG_PRIMITIVE_ENTRY empty[2] = {{nullptr, nullptr}, {&m_record, nullptr}};
    const uint32_t* start = m_device->getCursor();
    quiet->drawPrimitiveList(2, empty, state, false);
    EXPECT_TRUE(lines(start, m_device->getCursor()).empty());
    quiet->release();
}

TEST_F(PrimitiveSetTest, TheObjectsCullValueUnlessTheFlagOfThePassTurnsCullingOff) {
    std::vector<std::string> log;
    LoggingShader one(&log, "one"), two(&log, "two", 2);
    vxgl::CSceneContext* lights = nullptr;
    vxgl::CScene* scene = openScene(&one, &two, &lights);
    ASSERT_NE(scene, nullptr);
    // Three copies of one record, so only the cull settings differ. plain keeps the default cull
    // value and is therefore drawn with the saved mode.
    vxgl::S_SG_PRIMSET_OBJECT back = m_record, backButFreeInPass0 = m_record, plain = m_record;
    back.cullValue = 2;
    backButFreeInPass0.cullValue = 2;
    backButFreeInPass0.flags = 0x20;
    const vxgl::S_SG_PRIMITIVE_ENTRY entries[] = {
        {&back, &m_sets[1]}, {&backButFreeInPass0, &m_sets[1]}, {&plain, &m_sets[1]}};
    // The context records a cull mode only when it changes; the saved mode is 3.
    const struct {
        int32_t pass;
        // For pass 0 the three entries give 2, 1 and 3, and the shader's second pass repeats them.
        // For pass 1 the flag does not apply, so the second entry also wants 2, which is already
        // set and records nothing: 2, 3, 2, 3.
        std::vector<std::string> culls;
    } cases[] = {
        {0, {"CULL_MODE(0x2)", "CULL_MODE(0x1)", "CULL_MODE(0x3)", "CULL_MODE(0x2)", "CULL_MODE(0x1)", "CULL_MODE(0x3)"}},
        {1, {"CULL_MODE(0x2)", "CULL_MODE(0x3)", "CULL_MODE(0x2)", "CULL_MODE(0x3)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        m_device->setCullMode(3);
        vxgl::S_SG_PRIMSET_DRAW_STATE state;
        // This pass decides whether flag 0x20 counts. It is separate from the two passes of the
        // shader, which is why both of those show the same cull modes.
        state.pass = c.pass;
        const uint32_t* from = m_device->getCursor();
        scene->drawPrimitiveList(3, entries, state, false);
        EXPECT_EQ(only(lines(from, m_device->getCursor()), "CULL_MODE"), c.culls)
            << "both passes of the run: the object's value, 1 where the flag frees the pass, the saved mode";
    }
    scene->endScene();
    scene->release();
    lights->release();
}

TEST_F(PrimitiveSetTest, AShaderOverrideDrawsEveryEntryUntilItIsRemoved) {
    std::vector<std::string> log;
    // All three shaders have one pass and share one log, so the log shows the order in which they
    // take over from each other.
    LoggingShader one(&log, "one"), two(&log, "two"), over(&log, "over");
    vxgl::CSceneContext* lights = nullptr;
    vxgl::CScene* scene = openScene(&one, &two, &lights);
    ASSERT_NE(scene, nullptr);
    // Entries of two slots and one whose key lies outside every slot.
    vxgl::S_SG_PRIMSET outside = m_sets[0];
    // No shader is registered for key 400, so only the override can draw this entry.
    outside.materialKey = 400;
    const vxgl::S_SG_PRIMITIVE_ENTRY entries[] = {{&m_record, &m_sets[0]}, {&m_record, &outside}, {&m_record, &m_sets[1]}};
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    scene->setShaderOverride(&over);
    EXPECT_EQ(scene->getShaderOverride(), &over);
    // The override answers before the key is looked up, even for a key without a slot.
    EXPECT_EQ(scene->shaderForKey(400), &over);
    const uint32_t* from = m_device->getCursor();
    scene->drawPrimitiveList(3, entries, state, false);
    const size_t overridden = only(lines(from, m_device->getCursor()), "DRAW_INDEXED").size();
    // Entries with three different keys share one run, because runs are split by shader and not by
    // key. There is no over.end yet, as the override stays begun after the list.
    EXPECT_EQ(log, (std::vector<std::string>{"over.begin", "over.pass0", "over.clear", "over.flush"}))
        << "one run under the override";
    // Removing it ends it; the slots draw again and the outside key draws nothing.
    log.clear();
    // The log is cleared before this call, so the over.end that closes the override falls into the
    // second log.
    scene->setShaderOverride(nullptr);
    EXPECT_EQ(scene->shaderForKey(400), nullptr);
    from = m_device->getCursor();
    scene->drawPrimitiveList(3, entries, state, false);
    const size_t bySlots = only(lines(from, m_device->getCursor()), "DRAW_INDEXED").size();
    EXPECT_GT(bySlots, 0u);
    // The override draws 3 + 3 + 1 = 7 ranges, and the slots draw 3 + 1 = 4, without the entry
    // with key 400.
    EXPECT_GT(overridden, bySlots) << "the override draws the entry no slot holds as well";
    EXPECT_EQ(log, (std::vector<std::string>{"over.end", "one.begin", "one.pass0", "one.clear", "one.flush", "one.end",
                                             "two.begin", "two.pass0", "two.clear", "two.flush"}));
    // A scene released with an override set lets go of it.
    scene->setShaderOverride(&over);
    scene->endScene();
    scene->release();
    lights->release();
}

TEST(MaterialHandOver, LayoutWordsDecideEqualityAndTheBaseWraps) {
    vxgl::S_MATERIAL_TEXTURE_LIST a{};
    // Entries 0 and 1 are primary and entry 2 lies past them but within the count, so the variants
    // below can test each group on its own.
    a.totalCount = 3;
    a.primaryCount = 2;
    a.entries[1].coordinateSet = 1;
    a.entries[2].firstCode = 9;
    vxgl::S_MATERIAL_TEXTURE_LIST b = a;
    // Changes the index in every entry of the array, including those past the count of 3.
    for (auto& entry : b.entries)
        entry.textureIndex = 77;
    EXPECT_TRUE(vxgl::materialsEqual(a, b)) << "texture indices never count";
    b.entries[2].firstCode = 8;
    EXPECT_FALSE(vxgl::materialsEqual(a, b)) << "a code past the primary entries";
    // Each variant starts again from a, so a result depends on a single changed field.
    b = a;
    b.entries[1].firstBlend = 4;
    EXPECT_FALSE(vxgl::materialsEqual(a, b)) << "a blend of a primary entry";
    b = a;
    b.entries[0].firstCode = 4;
    EXPECT_TRUE(vxgl::materialsEqual(a, b)) << "entry 0 compares its usage code only";

    LoggingShader shader(nullptr, "s");
    a.entries[0].textureIndex = 0xFFFF;
    a.entries[2].textureIndex = 5;
    a.entries[3].textureIndex = 5; // past the material's count
    // The base of 2 is added to the texture index of each counted entry in 16 bits: 0xFFFF + 2
    // wraps to 1, and 5 + 2 is 7. Entry 3 lies past the count of 3 and keeps its 5.
    ASSERT_TRUE(shader.setMaterial(a, nullptr, 2));
    EXPECT_EQ(shader.getTextureList().entries[0].textureIndex, 1) << "16-bit wrap";
    EXPECT_EQ(shader.getTextureList().entries[2].textureIndex, 7);
    EXPECT_EQ(shader.getTextureList().entries[3].textureIndex, 5);
    EXPECT_EQ(shader.getPixelTexture(0), vxgl::CShader::unchangedTexture()) << "every slot bound again";
    ASSERT_TRUE(shader.setMaterial(a, nullptr, 0));
    EXPECT_EQ(shader.getTextureList().entries[0].textureIndex, 0xFFFF) << "base 0 leaves the indices";
    // From here on a hands over with a visible count of 16, while b still has 3. The cache check
    // below uses that difference.
    a.totalCount = 40;
    shader.setMaterial(a, nullptr, 0);
    EXPECT_EQ(shader.getTextureList().totalCount, 16) << "counts clamped to the 16 entries";

    // The draw-side cache hands a material over once per material, texture set and base.
    vxgl::CModelObject object;
    vxgl::S_SG_PRIMSET_DRAW_STATE state;
    // The cache takes the texture base from this object, so it has to be set first; an object
    // without a model is enough.
    state.modelObject = &object;
    vxgl::setMaterialCached(state, &shader, &b);
    // Handing over a directly, behind the cache's back, leaves a count of 16 in the shader. If the
    // next cached call passed b on again, the count would drop to 3.
    shader.setMaterial(a, nullptr, 0);
    vxgl::setMaterialCached(state, &shader, &b);
    EXPECT_EQ(shader.getTextureList().totalCount, 16) << "unchanged: no hand-over";
    // The material and the texture set stay the same, so only the changed base can cause the new
    // hand-over.
    object.textureBase = 1;
    vxgl::setMaterialCached(state, &shader, &b);
    EXPECT_EQ(shader.getTextureList().totalCount, 3) << "a new texture base hands it over";
}

} // namespace
