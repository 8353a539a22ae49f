// The pipeline module on a real Vulkan device (lavapipe here) with the validation layer: the
// compiled programs' SPIR-V read for their bindings, shader modules and pipelines made from them
// and cached by state, descriptor writes for what a pipeline state binds, and a few draws read back
// to show the Direct3D conventions (y down, winding, scissor enable, blend factor) hold.
#include "VulkanTestDevice.h"

#include "gpu/vulkan/VulkanPipelines.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"
#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace platform::gpu;
using namespace platform::gpu::vulkan;

// Looks a program up by name and returns the SPIR-V words stored in its container. An unknown
// name, bytes that readProgram refuses and a container without code all give an empty vector, so
// callers assert that the result is not empty before they use it.
std::vector<uint32_t> programWords(const char* name) {
    // The engine's programs first, then the tests' and benchmarks'.
    std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    // The second lookup runs only when the first finds nothing, so a name present in both sets
    // resolves to the engine's program.
    if (bytes.empty())
        bytes = shaderprograms::test::findProgram(name);
    ProgramImage image;
    if (bytes.empty() || !readProgram(bytes.data(), bytes.size(), image))
        return {};
    return image.code;
}

// Linear search by the binding number in the SPIR-V. The result points into interface.bindings, so
// it holds only until that interface is filled again; tests that inspect several modules into one
// interface look the binding up anew after each inspection.
const ProgramBinding* findBinding(const ProgramInterface& interface, uint32_t binding) {
    for (const ProgramBinding& b : interface.bindings)
        if (b.binding == binding)
            return &b;
    return nullptr;
}

// The binding number alone tells the register class and slot. The table shows the bases: constant
// buffers from 0, resources from 16, samplers from 160 and unordered access from 192. So 34 is 16
// + 18, which reads as t18, and 196 is 192 + 4, which reads as u4. The descriptor type cannot come
// from the number: binding 16 is a sampled image in one program and a texel buffer in another.
TEST(VulkanProgramTest, InspectionReadsEachBindingsClassSlotAndDescriptorType) {
    struct Expected {
        uint32_t binding;
        SlotClass slotClass;
        uint32_t slot;
        VkDescriptorType type;
    };
    struct Case {
        const char* program;
        std::vector<Expected> bindings;
        uint32_t fragmentOutputs;
    };
    const Case cases[] = {
        {"primitive2d_vertex", {{0, SlotClass::ConstantBuffer, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}}, 0},
        {"primitive2d_textured",
         {{0, SlotClass::ConstantBuffer, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
          {16, SlotClass::Resource, 0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE},
          {160, SlotClass::Sampler, 0, VK_DESCRIPTOR_TYPE_SAMPLER}},
         1},
        // Structured buffers read and written are storage buffers.
        {"choppy_water_fft_rows",
         {{0, SlotClass::ConstantBuffer, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
          {34, SlotClass::Resource, 18, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
          {35, SlotClass::Resource, 19, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
          {196, SlotClass::Uav, 4, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER}},
         0},
        // Typed buffers: read ones are uniform texel buffers, written ones storage texel buffers.
        {"demo_decal_cluster_culling",
         {{0, SlotClass::ConstantBuffer, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
          {16, SlotClass::Resource, 0, VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER},
          {17, SlotClass::Resource, 1, VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER},
          {192, SlotClass::Uav, 0, VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER},
          {193, SlotClass::Uav, 1, VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER}},
         0},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = programWords(c.program);
        ASSERT_FALSE(words.empty()) << c.program;
        ProgramInterface interface;
        std::string why;
        ASSERT_TRUE(inspectProgram(words, interface, &why)) << c.program << ": " << why;
        // Together with the lookups below, the equal count makes the comparison exact: an extra
        // binding in the program fails here, a missing one fails in the loop.
        EXPECT_EQ(interface.bindings.size(), c.bindings.size()) << c.program;
        for (const Expected& e : c.bindings) {
            const ProgramBinding* b = findBinding(interface, e.binding);
            // This has to be a fatal check, since the next lines read through the pointer.
            ASSERT_NE(b, nullptr) << c.program << " binding " << e.binding;
            EXPECT_EQ(b->slotClass, e.slotClass) << c.program << " binding " << e.binding;
            EXPECT_EQ(b->slot, e.slot) << c.program << " binding " << e.binding;
            EXPECT_EQ(b->type, e.type) << c.program << " binding " << e.binding;
            EXPECT_EQ(b->count, 1u);
        }
        EXPECT_EQ(interface.fragmentOutputs, c.fragmentOutputs) << c.program;
    }
}

// Checks the texture-to-sampler trace. Entry i of the list belongs to register t(i) and holds one
// bit for each sampler register: in the decal program, entry 4 being 1u << 4 means that t4 is
// sampled through s4, while its four leading zeros are registers sampled through nothing.
TEST(VulkanProgramTest, InspectionTellsWhichSamplersEachTextureIsSampledThrough) {
    // By t register: the bits of the s registers it is sampled through (0: loads and size queries
    // alone, or not read).
    struct Case {
        const char* program;
        std::vector<uint32_t> samplers;
    };
    const Case cases[] = {
        {"primitive2d_copy", {1u << 0}},
        {"primitive2d_texel_copy", {}},
        {"demo_occlusion_linear_depth", {}},
        // The depth loaded at its texel, four decal maps each through its own sampler, and a
        // parameter table loaded.
        {"demo_deferred_decal_pixel", {0, 0, 0, 0, 1u << 4, 1u << 5, 1u << 6, 1u << 7}},
        // The same program with its depth read through the sampler bound with it.
        {"decal_bench_filtered_depth_pixel", {1u << 0, 0, 0, 0, 1u << 4, 1u << 5, 1u << 6, 1u << 7}},
        // The edit program's depth and G-buffer copy, both loaded at the pixel's texel.
        {"demo_gbuffer_edit_pixel", {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = programWords(c.program);
        ASSERT_FALSE(words.empty()) << c.program;
        ProgramInterface interface;
        std::string why;
        ASSERT_TRUE(inspectProgram(words, interface, &why)) << c.program << ": " << why;
        // An untraced program could still show a plausible list, so the flag is checked before the
        // masks are compared.
        EXPECT_FALSE(interface.samplingUntraced) << c.program;
        std::vector<uint32_t> found = interface.resourceSamplers;
        // Trailing zeros are dropped so that the table need not say how long the inspected list
        // is: {1, 0, 0} compares as {1}, and a program that only loads compares as an empty list.
        // Zeros before the last sampled texture stay, because they give the later entries their
        // register numbers.
        while (!found.empty() && found.back() == 0)
            found.pop_back();
        EXPECT_EQ(found, c.samplers) << c.program;
    }
}

TEST(VulkanProgramTest, EveryCompiledProgramIsReadable) {
    // Counts the programs that were really inspected. Without the check at the end, a set of
    // containers holding no code would pass with every iteration skipped.
    size_t withCode = 0;
    for (const shaderprograms::Program& program : shaderprograms::programs()) {
        ProgramImage image;
        ASSERT_TRUE(readProgram(program.bytes, program.size, image)) << program.name;
        // A container may be readable and still carry no SPIR-V; there is nothing to inspect in
        // it, so it is passed over and not counted.
        if (image.code.empty())
            continue;
        ++withCode;
        ProgramInterface interface;
        std::string why;
        EXPECT_TRUE(inspectProgram(image.code, interface, &why)) << program.name << ": " << why;
        // Every texture a program samples is traced to its sampler: none is read through a depth's
        // colour copy only for want of knowing how it is read.
        EXPECT_FALSE(interface.samplingUntraced) << program.name;
    }
    EXPECT_GT(withCode, 0u);
}

// Covers two kinds of refusal: words that are not a well-formed module, and a well-formed module
// whose binding numbers belong to no register class. It also shows that rebindProgram itself
// accepts a shift that inspection then refuses, so the two checks are separate.
TEST(VulkanProgramTest, MalformedWordsAndBindingsOutsideTheRangesAreRefused) {
    ProgramInterface interface;
    std::string why;
    EXPECT_FALSE(inspectProgram({}, interface, &why));
    // Six words are enough for the five-word SPIR-V header, so it is the wrong magic number in the
    // first word that is reported here and not a short length.
    EXPECT_FALSE(inspectProgram({1, 2, 3, 4, 5, 6}, interface, &why));
    EXPECT_EQ(why, "not SPIR-V");

    std::vector<uint32_t> words = programWords("primitive2d_textured");
    ASSERT_FALSE(words.empty());
    // An instruction whose word count runs past the end.
    std::vector<uint32_t> cut(words.begin(), words.begin() + 6);
    // An instruction's first word holds its length in words in the upper half and its opcode in
    // the lower half. This one is an OpDecorate claiming 50 words where a single word is left, so
    // a walk that trusted the length would read past the vector.
    cut[5] = (50u << 16) | 71u;
    EXPECT_FALSE(inspectProgram(cut, interface, &why));
    // The rewriting function walks the same instructions and must refuse the same bad length, even
    // for a small shift.
    EXPECT_FALSE(rebindProgram(cut, 1));

    // Moved up by a stage's stride the bindings leave the register ranges, which inspection refuses;
    // moved by 1 the texture (16) becomes t1 and the sampler (160) s1.
    std::vector<uint32_t> moved = words;
    // The shift itself succeeds: these are the numbers a later stage uses inside a joined pipeline
    // layout. Inspection works on a program's own numbering, before that shift, and so turns them
    // down.
    ASSERT_TRUE(rebindProgram(moved, kStageBindingStride));
    EXPECT_FALSE(inspectProgram(moved, interface, &why));
    // Starts again from the untouched words, since rebindProgram changes its argument in place and
    // a second shift would add to the first.
    moved = words;
    ASSERT_TRUE(rebindProgram(moved, 1));
    ASSERT_TRUE(inspectProgram(moved, interface, &why)) << why;
    ASSERT_NE(findBinding(interface, 17), nullptr);
    // 17 less the resource base of 16 is slot 1. The lookup is repeated here because the line
    // above only proved that it finds something.
    EXPECT_EQ(findBinding(interface, 17)->slot, 1u);
    ASSERT_NE(findBinding(interface, 161), nullptr);
    EXPECT_EQ(findBinding(interface, 161)->slotClass, SlotClass::Sampler);
}

// Decorations of the words by target id, and the semantic strings by id.
struct Decorated {
    // Target id to decoration number to the decoration's first operand. Further operands are not
    // kept, and a decoration repeated on one id keeps the later value.
    std::map<uint32_t, std::map<uint32_t, uint32_t>> decorations;
    // A multimap, because an input and an output of one program may carry the same semantic string
    // under different ids.
    std::multimap<std::string, uint32_t> idBySemantic;
    // The decorations of the output of a semantic: the one variable of that semantic with an
    // Offset (a program's input may share the semantic).
    const std::map<uint32_t, uint32_t>* captured(const std::string& semantic) const {
        // Walks the ids that share the semantic and keeps those with decoration 35, Offset. A
        // second match turns the answer back to null, so the null checks in the tests also fail
        // when two variables were decorated. The pointer refers into this object's map and lives
        // no longer than it.
        const std::map<uint32_t, uint32_t>* found = nullptr;
        const auto range = idBySemantic.equal_range(semantic);
        for (auto it = range.first; it != range.second; ++it) {
            const auto d = decorations.find(it->second);
            if (d != decorations.end() && d->second.count(35))
                found = found ? nullptr : &d->second;
        }
        return found;
    }
    // Set when the module declares the TransformFeedback capability and the Xfb execution mode;
    // transform feedback needs both besides the decorations on its outputs.
    bool capability = false, mode = false;
};
// A small independent reader of SPIR-V, so the rewriting functions are checked against the words
// themselves and not against their own parser. It skips the five-word header, then steps from
// instruction to instruction by the length in the upper half of each first word; 0x00040047, for
// example, is a four-word OpDecorate (71).
Decorated decorationsOf(const std::vector<uint32_t>& code) {
    Decorated out;
    for (size_t at = 5; at < code.size();) {
        const uint32_t count = code[at] >> 16, opcode = code[at] & 0xFFFF;
        // A length of zero would leave the position where it is and loop for ever.
        if (count == 0)
            break;
        // Four words are the opcode, target, decoration and one operand, so decorations without an
        // operand are left out of the map.
        if (opcode == 71 && count >= 4)
            out.decorations[code[at + 1]][code[at + 2]] = code[at + 3];
        // OpDecorateString with the UserSemantic decoration: the fourth word onwards holds the
        // string, packed four characters to a word and ended by a zero byte, so it can be read in
        // place as a C string on a little-endian host.
        if (opcode == 5632 && count >= 4 && code[at + 2] == 5635)
            out.idBySemantic.emplace(reinterpret_cast<const char*>(&code[at + 3]), code[at + 1]);
        // Opcode 17 is OpCapability with the capability in its second word; 53 is
        // TransformFeedback. Once seen the flag stays set.
        out.capability = out.capability || (opcode == 17 && code[at + 1] == 53);
        // Opcode 16 is OpExecutionMode: the entry point's id comes second and the mode third,
        // where 11 is Xfb.
        out.mode = out.mode || (opcode == 16 && count >= 3 && code[at + 2] == 11);
        at += count;
    }
    return out;
}

// Direct3D draws points one pixel wide; Vulkan reads the size from the program, so a program's
// PSIZE output becomes the point-size built-in and keeps no location.
TEST(VulkanProgramTest, APointSizeOutputBecomesThePointSizeBuiltIn) {
    std::vector<uint32_t> words = programWords("demo_lpv_inject_geometry");
    ASSERT_FALSE(words.empty());
    // The ids are taken before the rewrite and used after it. That works only while the mapping
    // keeps result ids as they are, which the lookups by id below therefore test as well.
    const uint32_t size = decorationsOf(words).idBySemantic.find("PSIZE")->second;
    const uint32_t flux = decorationsOf(words).idBySemantic.find("COLOR0")->second;
    ASSERT_TRUE(mapPointSizeOutputs(words));
    const Decorated d = decorationsOf(words);
    // Decoration 30 is Location. SPIR-V for Vulkan does not let a variable carry both a location
    // and a built-in, so the old decoration must go and not merely be joined by the new one.
    EXPECT_EQ(d.decorations.at(size).count(30), 0u);
    EXPECT_EQ(d.decorations.at(size).at(11), 1u); // BuiltIn PointSize
    EXPECT_EQ(d.decorations.at(flux).at(30), 0u); // other outputs keep their locations

    std::vector<uint32_t> plain = programWords("primitive2d_vertex");
    const std::vector<uint32_t> before = plain;
    ASSERT_TRUE(mapPointSizeOutputs(plain));
    // A program without a PSIZE output is a success that changes nothing, so the mapping can be
    // applied to a program without asking first.
    EXPECT_EQ(plain, before);
    // Three words are shorter than the module header, so there is no instruction stream to walk.
    std::vector<uint32_t> cut(before.begin(), before.begin() + 3);
    EXPECT_FALSE(mapPointSizeOutputs(cut));
}

// The declaration the stream-output tests share. In captured order it has three floats of
// TEXCOORD0 (12 bytes) and one of TEXCOORD1 (4 bytes), giving a 16-byte stride; with uv, two
// components of BLENDINDICES0 add 8 more for 24. The strides must follow the elements: change one
// and the other has to change too.
StreamOutDeclaration choppyWaterStreamOut(bool uv) {
    StreamOutDeclaration declaration;
    declaration.elements = {{"TEXCOORD", 0, 0, 3, 0, 0}, {"TEXCOORD", 1, 0, 1, 0, 0}};
    if (uv)
        declaration.elements.push_back({"BLENDINDICES", 0, 0, 2, 0, 0});
    declaration.strides[0] = uv ? 24 : 16;
    declaration.rasterized = false;
    return declaration;
}

// Checks addTransformFeedback in three parts: the decorations it adds for a full declaration, the
// refusals with their reasons, and a gap that shifts later offsets. The rewrite edits the words in
// place, so each part loads its program afresh.
TEST(VulkanProgramTest, TransformFeedbackDecoratesTheDeclaredOutputs) {
    std::vector<uint32_t> words = programWords("choppy_water_stream_out_uv");
    ASSERT_FALSE(words.empty());
    std::string why;
    ASSERT_TRUE(addTransformFeedback(words, choppyWaterStreamOut(true), &why)) << why;
    const Decorated d = decorationsOf(words);
    EXPECT_TRUE(d.capability);
    EXPECT_TRUE(d.mode);
    struct Expected {
        const char* semantic;
        uint32_t offset;
    };
    // Offsets are running sums of four-byte components: TEXCOORD0 starts at 0, TEXCOORD1 follows
    // its three at 12, and BLENDINDICES0 follows one more at 16.
    for (const Expected& e :
         {Expected{"TEXCOORD0", 0}, Expected{"TEXCOORD1", 12}, Expected{"BLENDINDICES0", 16}}) {
        // One variable each: the geometry program's input of the same semantic is left alone.
        const std::map<uint32_t, uint32_t>* found = d.captured(e.semantic);
        ASSERT_NE(found, nullptr) << e.semantic;
        const auto& decorations = *found;
        // Decoration 35 is Offset, 36 XfbBuffer and 37 XfbStride. The buffer is the declaration's
        // output slot 0, and the stride of 24 is repeated on each captured variable.
        EXPECT_EQ(decorations.at(35), e.offset) << e.semantic;
        EXPECT_EQ(decorations.at(36), 0u) << e.semantic;
        EXPECT_EQ(decorations.at(37), 24u) << e.semantic;
    }
    // What the program's words still have to pass inspection.
    ProgramInterface interface;
    EXPECT_TRUE(inspectProgram(words, interface, &why)) << why;

    struct Refused {
        const char* what;
        StreamOutDeclaration declaration;
        const char* reason;
    };
    // Builds each refused declaration from the accepted 16-byte one with a single change, so the
    // expected reason can come only from that change. The two stride cases differ: 12 is less than
    // the 16 bytes captured, while 18 is large enough but not a multiple of four.
    auto changed = [](auto change) {
        StreamOutDeclaration declaration = choppyWaterStreamOut(false);
        change(declaration);
        return declaration;
    };
    const Refused refused[] = {
        {"a part of an output", changed([](StreamOutDeclaration& d) { d.elements[0].componentCount = 2; }),
         "part of"},
        {"an output the program lacks",
         changed([](StreamOutDeclaration& d) { d.elements[0].semantic = "NORMAL"; }), "writes no NORMAL0"},
        {"a second stream", changed([](StreamOutDeclaration& d) { d.elements[1].stream = 1; }), "stream 1"},
        {"a stride short of the entries", changed([](StreamOutDeclaration& d) { d.strides[0] = 12; }),
         "stride"},
        {"a stride of odd bytes", changed([](StreamOutDeclaration& d) { d.strides[0] = 18; }), "stride"},
        {"a slot out of range", changed([](StreamOutDeclaration& d) { d.elements[0].outputSlot = 4; }),
         "slot"},
        {"nothing captured", changed([](StreamOutDeclaration& d) { d.elements.clear(); }),
         "captures nothing"},
    };
    for (const Refused& r : refused) {
        std::vector<uint32_t> code = programWords("choppy_water_stream_out");
        const std::vector<uint32_t> before = code;
        EXPECT_FALSE(addTransformFeedback(code, r.declaration, &why)) << r.what;
        EXPECT_NE(why.find(r.reason), std::string::npos) << r.what << ": " << why;
        // A refusal must leave the words as they were; a half-decorated module could otherwise
        // still be made into a pipeline.
        EXPECT_EQ(code, before) << r.what;
    }
    // A gap entry moves the next output on.
    std::vector<uint32_t> gapped = programWords("choppy_water_stream_out");
    StreamOutDeclaration gap = choppyWaterStreamOut(false);
    // Inserted between the two outputs, the gap takes two components, 8 bytes. TEXCOORD1 therefore
    // moves from offset 12 to 20, and its own 4 bytes end at the new stride of 24.
    gap.elements.insert(gap.elements.begin() + 1, StreamOutElement{"", 0, 0, 2, 0, 0});
    gap.strides[0] = 24;
    ASSERT_TRUE(addTransformFeedback(gapped, gap, &why)) << why;
    const Decorated g = decorationsOf(gapped);
    ASSERT_NE(g.captured("TEXCOORD1"), nullptr);
    EXPECT_EQ(g.captured("TEXCOORD1")->at(35), 20u);
}

// The executor's side of descriptors in these tests: Vulkan handles for seam objects, and which
// objects were asked for.
class TestResolver : public DescriptorResolver {
public:
    // Holds two kinds of key: seam buffers for constant buffers, and views for storage buffers. A
    // test must register the same object that it binds in the pipeline state, since the lookup
    // goes by address.
    std::map<const Object*, VkBuffer> buffers;
    // Byte sizes of the constant buffers alone. A buffer registered without its size would be
    // given a range of 0, so the two maps are filled together.
    std::map<const Object*, VkDeviceSize> sizes;
    std::map<const Object*, VkImageView> images;
    std::map<const Object*, VkBufferView> texels;
    // Grows in step with askedUnordered, one entry for each request, so an index into one is good
    // for the other. Requests are noted before the lookup, which means that those that fail are
    // listed too.
    std::vector<std::pair<const Object*, VkDescriptorType>> asked;
    std::vector<bool> askedUnordered;

    // Answers with the whole registered buffer from offset 0. Returning false for an unregistered
    // or null buffer is how a test makes the descriptor step fail.
    bool constantBuffer(Buffer* buffer, DescriptorInfo& out) override {
        asked.push_back({buffer, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER});
        askedUnordered.push_back(false);
        const auto found = buffers.find(buffer);
        if (found == buffers.end())
            return false;
        out.buffer = {found->second, 0, sizes[buffer]};
        return true;
    }
    // The descriptor type, and not the view, decides which map is searched: images for sampled and
    // storage images, buffers for storage buffers, and texel views for whatever remains. A view
    // registered in the wrong map is therefore reported as missing.
    bool view(View* view, VkDescriptorType type, bool unorderedAccess, DescriptorInfo& out, int, uint32_t) override {
        asked.push_back({view, type});
        askedUnordered.push_back(unorderedAccess);
        if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE) {
            const auto found = images.find(view);
            if (found == images.end())
                return false;
            // The sampler handle stays null because images and samplers are separate descriptors
            // here. The layout must suit the use: GENERAL for storage images, which shaders may
            // write, and the read-only layout for sampled ones.
            out.image = {VK_NULL_HANDLE, found->second,
                         type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE ? VK_IMAGE_LAYOUT_GENERAL
                                                                  : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
            return true;
        }
        if (type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) {
            const auto found = buffers.find(view);
            if (found == buffers.end())
                return false;
            out.buffer = {found->second, 0, VK_WHOLE_SIZE};
            return true;
        }
        // Reached for the texel buffer types, which are passed as a VkBufferView and not as a
        // buffer with a range.
        const auto found = texels.find(view);
        if (found == texels.end())
            return false;
        out.texelView = found->second;
        return true;
    }
};

// Vertex as it lies in the vertex buffers: 36 bytes without padding, with position at 0, colour at
// 12 and uv at 28. primitive2DLayout describes the same offsets, and sizeof of this struct is the
// stride bound in drawPasses, so all three have to change together.
struct Vertex2D {
    float position[3];
    float colour[4];
    float uv[2];
};
// Width and height of the colour target in pixels. The read-back is 16 * 16 * 4 = 1024 bytes, and
// the sample points in the tests are chosen for this size.
constexpr uint32_t kTarget = 16;

class VulkanPipelinesTest : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running, but googletest still calls TearDown, so
    // TearDown has to cope with a cache and a seam device that were never made.
    void SetUp() override {
        m_vulkan = std::make_unique<vulkantest::VulkanTestDevice>();
        if (!m_vulkan->ok())
            GTEST_SKIP() << "no Vulkan device here (" << m_vulkan->why()
                         << "); the executor's pipeline tests need one";
        if (!m_vulkan->validating())
            std::printf("note: the Khronos validation layer is not installed; running without it\n");
        // Two devices are in play: the cache creates real Vulkan objects on m_vulkan, while
        // m_device below makes the seam objects (shaders, states, views) that a pipeline state
        // refers to.
        m_cache = std::make_unique<PipelineCache>(m_vulkan->pipelineDevice());
        ASSERT_EQ(CreateDevice(&m_device), kOk);
    }
    // The order matters. The state lets go of its seam objects first, then the cache goes while
    // the Vulkan device still exists. The validation messages are read only after that, so errors
    // raised while the cache is destroyed fail the test too, and the Vulkan device goes last.
    void TearDown() override {
        m_state.reset();
        m_cache.reset();
        if (m_device)
            m_device->Release();
        if (m_vulkan && m_vulkan->ok()) {
            for (const std::string& error : m_vulkan->errors())
                ADD_FAILURE() << "validation: " << error;
        }
        m_vulkan.reset();
    }

    // Makes a seam shader from one of the engine's programs; the tests' own programs are not
    // searched. The stage comes from the container, so the caller must store the result at the
    // matching index: 0 for vertex, 3 for geometry, 4 for pixel, or kComputeStage.
    Ref<Shader> shader(const char* name) {
        const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
        ProgramImage image;
        EXPECT_TRUE(readProgram(bytes.data(), bytes.size(), image)) << name;
        Shader* made = nullptr;
        EXPECT_EQ(m_device->CreateShader(int(image.stage), bytes.data(), bytes.size(), &made), kOk) << name;
        // The Ref takes a reference of its own, so the one that came from creation is released
        // straight after; without that the shader would outlive the test.
        Ref<Shader> ref(made);
        if (made)
            made->Release();
        return ref;
    }
    // Turns a freshly created object into a Ref that is its sole owner, by releasing the creation
    // reference once the Ref holds its own. Calling it on an object that something else already
    // owns would take away a reference that is not ours. Null passes through as an empty Ref.
    template <typename T> static Ref<T> adopt(T* object) {
        Ref<T> ref(object);
        if (object)
            object->Release();
        return ref;
    }
    // Describes Vertex2D to the vertex program. The last offset, 0xFFFFFFFF, is Direct3D's append
    // marker: COLOR starts at 12 and takes 16 bytes, so TEXCOORD lands at 28, where uv lies in the
    // struct.
    Ref<InputLayout> primitive2DLayout() {
        // TEXCOORD placed after COLOR by appending.
        const InputElementDesc elements[] = {
            {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
            {"COLOR", 0, kFormatR32G32B32A32Float, 0, 12, kInputPerVertex, 0},
            {"TEXCOORD", 0, kFormatR32G32Float, 0, 0xFFFFFFFFu, kInputPerVertex, 0},
        };
        const std::span<const uint8_t> vs = shaderprograms::findProgram("primitive2d_vertex");
        InputLayout* layout = nullptr;
        EXPECT_EQ(m_device->CreateInputLayout(elements, 3, vs.data(), vs.size(), &layout), kOk);
        return adopt(layout);
    }
    // Makes a seam buffer without contents. In these tests it stands for an identity only: the
    // bytes a shader reads sit in a separate Vulkan buffer that m_resolver pairs with it.
    Ref<Buffer> seamBuffer(uint32_t bytes, uint32_t bind) {
        BufferDesc desc;
        desc.ByteWidth = bytes;
        desc.BindFlags = bind;
        Buffer* buffer = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), kOk);
        return adopt(buffer);
    }
    // The 2D-primitive state drawing into a kTarget-square target; the constant buffer maps
    // pixels to clip space as the game's batch does (y down).
    void primitive2DState(const char* pixelProgram) {
        // Starts from a new state, so nothing set by an earlier call in the same test remains; the
        // refusal test relies on this between its cases.
        m_state = std::make_unique<PipelineState>();
        m_state->shaders[0] = shader("primitive2d_vertex");
        m_state->shaders[4] = shader(pixelProgram);
        m_state->inputLayout = primitive2DLayout();
        m_state->topology = kTopologyTriangleList;
        // The viewport keeps Direct3D's form, with a positive height and the origin at the top
        // left. Turning it to suit Vulkan's clip space is left to the module under test.
        m_state->viewports[0] = Viewport{0, 0, float(kTarget), float(kTarget), 0, 1};
        m_state->viewportCount = 1;
        m_constants = seamBuffer(16, kBindConstantBuffer);
        m_state->constantBuffers[0][0] = m_constants;
        vulkantest::VulkanTestDevice::Buffer cb =
            m_vulkan->makeBuffer(16, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
        // Scale and offset for x, y: with a 16-pixel target x = 0, 8, 16 becomes -1, 0, 1 and y =
        // 0, 8, 16 becomes 1, 0, -1. The negative y scale gives the Direct3D clip space in which
        // up is positive.
        const float mapping[4] = {2.0f / kTarget, -2.0f / kTarget, -1, 1};
        std::memcpy(cb.mapped, mapping, sizeof(mapping));
        m_resolver.buffers[m_constants.get()] = cb.buffer;
        m_resolver.sizes[m_constants.get()] = 16;
        // The pixel programs' alpha test at the pixel stage's b0: 0 lets every alpha pass.
        m_pixelConstants = seamBuffer(16, kBindConstantBuffer);
        // The vertex and pixel stages both read a b0, but they are different buffers. Keeping them
        // apart shows that a joined layout does not mix up the two stages' equal register numbers.
        m_state->constantBuffers[4][0] = m_pixelConstants;
        vulkantest::VulkanTestDevice::Buffer pixelCb =
            m_vulkan->makeBuffer(16, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
        std::memset(pixelCb.mapped, 0, 16);
        m_resolver.buffers[m_pixelConstants.get()] = pixelCb.buffer;
        m_resolver.sizes[m_pixelConstants.get()] = 16;
    }
    // The formats belong to the pipeline key, so tests that expect a cache hit pass this same
    // value and tests that expect a miss alter one field of it.
    static TargetFormats colourTarget() {
        TargetFormats targets;
        targets.color[0] = VK_FORMAT_R8G8B8A8_UNORM;
        targets.colorCount = 1;
        return targets;
    }
    Ref<RasterizerState> rasterizer(const RasterizerDesc& desc) {
        RasterizerState* state = nullptr;
        EXPECT_EQ(m_device->CreateRasterizerState(&desc, &state), kOk);
        return adopt(state);
    }
    Ref<BlendState> blend(const BlendDesc& desc) {
        BlendState* state = nullptr;
        EXPECT_EQ(m_device->CreateBlendState(&desc, &state), kOk);
        return adopt(state);
    }

    // One draw of a pass: a change to the state, then the triangles.
    struct Pass {
        // May be empty, in which case the draw uses the state as it stands. Changes are made to
        // m_state itself, so they carry over to later passes and to later draws of the same test.
        std::function<void(PipelineState&)> change;
        std::vector<Vertex2D> vertices;
    };
    // Draws the passes in order into a cleared target (and, with a depth format, a depth-stencil
    // target cleared to depth 1, stencil 0) and reads the colour back (RGBA8, rows top down).
    std::vector<uint8_t> drawPasses(const std::vector<Pass>& passes, const float* blendFactor = nullptr,
                                    VkFormat depthFormat = VK_FORMAT_UNDEFINED) {
        using Device = vulkantest::VulkanTestDevice;
        // Stays empty when a pipeline or its descriptors cannot be made; callers therefore check
        // for pixels before they index into them.
        std::vector<uint8_t> pixels;
        TargetFormats formats = colourTarget();
        // Only the two combined formats count as having stencil. The flag drives the pipeline's
        // stencil format, the image aspects and the stencil attachment, which must agree with each
        // other.
        const bool hasStencil =
            depthFormat == VK_FORMAT_D32_SFLOAT_S8_UINT || depthFormat == VK_FORMAT_D24_UNORM_S8_UINT;
        formats.depth = depthFormat;
        formats.stencil = hasStencil ? depthFormat : VK_FORMAT_UNDEFINED;
        Device::Image target =
            m_vulkan->makeImage(kTarget, kTarget, VK_FORMAT_R8G8B8A8_UNORM,
                                VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
        const VkImageAspectFlags depthAspects =
            VK_IMAGE_ASPECT_DEPTH_BIT | (hasStencil ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
        // Left at its default when no depth format is given; the tests of depth.image further down
        // then leave out the barrier and both attachments.
        Device::Image depth;
        if (depthFormat != VK_FORMAT_UNDEFINED)
            depth = m_vulkan->makeImage(kTarget, kTarget, depthFormat,
                                        VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, depthAspects);
        Device::Buffer readBack =
            m_vulkan->makeBuffer(kTarget * kTarget * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
        std::vector<Device::Buffer> vertexBuffers;
        // Each pass gets a buffer of its own, filled before recording. The passes share one
        // command buffer that executes after the recording, so a single buffer refilled for each
        // pass would show every draw the last vertices.
        for (const Pass& pass : passes) {
            vertexBuffers.push_back(m_vulkan->makeBuffer(pass.vertices.size() * sizeof(Vertex2D),
                                                         VK_BUFFER_USAGE_VERTEX_BUFFER_BIT));
            std::memcpy(vertexBuffers.back().mapped, pass.vertices.data(),
                        pass.vertices.size() * sizeof(Vertex2D));
        }
        // Lives outside the lambda because a failure cannot return from the function there: the
        // loop stops, but rendering is still ended and the copy recorded, which keeps the command
        // buffer valid.
        bool recorded = true;
        m_vulkan->submit([&](VkCommandBuffer commands) {
            // Going from the undefined layout discards whatever the image held, which is fine as
            // the attachment is cleared on load.
            Device::imageBarrier(commands, target.image, VK_IMAGE_LAYOUT_UNDEFINED,
                                 VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                                 VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                 VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
            if (depth.image)
                Device::imageBarrier(commands, depth.image, VK_IMAGE_LAYOUT_UNDEFINED,
                                     VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, 0,
                                     VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                                     VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                     VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT, depthAspects);
            auto attachment =
                vkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
            attachment.imageView = target.view;
            attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
            // The clear happens once, at the start of rendering, so later passes draw over earlier
            // ones. Tests count on untouched pixels reading 0, alpha included.
            attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
            attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
            auto depthAttachment =
                vkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
            depthAttachment.imageView = depth.view;
            depthAttachment.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
            depthAttachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
            // Depth and stencil are needed only between the passes of this one rendering, so their
            // contents may be dropped at its end.
            depthAttachment.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
            depthAttachment.clearValue.depthStencil = {1.0f, 0};
            auto rendering = vkStruct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
            rendering.renderArea = {{0, 0}, {kTarget, kTarget}};
            rendering.layerCount = 1;
            rendering.colorAttachmentCount = 1;
            rendering.pColorAttachments = &attachment;
            // Without a depth image the pointer is null, which is how a draw with no depth target
            // is expressed. One attachment description serves for both depth and stencil, as the
            // combined image has a single view.
            rendering.pDepthAttachment = depth.image ? &depthAttachment : nullptr;
            rendering.pStencilAttachment = depth.image && hasStencil ? &depthAttachment : nullptr;
            vkCmdBeginRendering(commands, &rendering);
            for (size_t i = 0; i < passes.size() && recorded; ++i) {
                if (passes[i].change)
                    passes[i].change(*m_state);
                BoundPipeline pipeline;
                std::string reason;
                // Asked for again in each pass because the change may have altered something in
                // the key; when it altered only dynamic state, the cache hands back the pipeline
                // it already has.
                recorded = m_cache->graphicsPipeline(*m_state, formats, pipeline, &reason);
                EXPECT_TRUE(recorded) << reason;
                if (!recorded)
                    break;
                // The layout's three elements all read input slot 0, so exactly one vertex buffer
                // has to be bound below.
                EXPECT_EQ(pipeline.vertexSlots, 1u);
                vkCmdBindPipeline(commands, pipeline.bindPoint, pipeline.pipeline);
                // With m_pools set, descriptor sets are allocated and bound; otherwise they are
                // pushed straight into the command buffer. The choice has to fit the kind of
                // layout the cache made, which depends on the device it was given.
                recorded = m_pools
                               ? m_cache->bindDescriptors(commands, *m_state, pipeline, m_resolver, *m_pools,
                                                          &reason)
                               : m_cache->pushDescriptors(commands, *m_state, pipeline, m_resolver, &reason);
                EXPECT_TRUE(recorded) << reason;
                // Viewport, scissor, winding, culling, depth and stencil are recorded here on
                // every pass, since two passes may share one pipeline and differ only in these.
                // False would mean that the draw covers nothing, which none of these passes
                // should.
                EXPECT_TRUE(m_cache->recordDynamicState(commands, *m_state, pipeline, blendFactor,
                                                        {kTarget, kTarget}));
                const VkDeviceSize offset = 0, stride = sizeof(Vertex2D);
                // The stride is passed at bind time, 36 bytes for Vertex2D, and the null size
                // array lets the binding reach to the end of the buffer.
                vkCmdBindVertexBuffers2(commands, 0, 1, &vertexBuffers[i].buffer, &offset, nullptr, &stride);
                vkCmdDraw(commands, uint32_t(passes[i].vertices.size()), 1, 0, 0);
            }
            vkCmdEndRendering(commands);
            // Recorded after rendering has ended, because the image cannot change layout while it
            // is an attachment. It also makes the copy wait for the colour writes.
            Device::imageBarrier(commands, target.image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                                 VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                 VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                                 VK_PIPELINE_STAGE_TRANSFER_BIT);
            // The zero row length and image height mean tightly packed rows, 64 bytes each, which
            // is the layout that pixel() assumes.
            VkBufferImageCopy copy{};
            copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            copy.imageExtent = {kTarget, kTarget, 1};
            vkCmdCopyImageToBuffer(commands, target.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                   readBack.buffer, 1, &copy);
        });
        if (!recorded)
            return pixels;
        // Reads the mapping straight after submit, and so relies on submit returning only when the
        // copy has finished.
        const auto* bytes = static_cast<const uint8_t*>(readBack.mapped);
        pixels.assign(bytes, bytes + kTarget * kTarget * 4);
        return pixels;
    }
    // One pass with no change and no depth target: whatever the test put into m_state is what gets
    // drawn.
    std::vector<uint8_t> draw(const std::vector<Vertex2D>& vertices, const float* blendFactor = nullptr) {
        return drawPasses({Pass{nullptr, vertices}}, blendFactor);
    }
    Ref<DepthStencilState> depthStencil(const DepthStencilDesc& desc) {
        DepthStencilState* state = nullptr;
        EXPECT_EQ(m_device->CreateDepthStencilState(&desc, &state), kOk);
        return adopt(state);
    }
    // Two triangles covering the target, of one colour at one depth.
    static std::vector<Vertex2D> fullScreen(float r, float g, float b, float z) {
        // Corners are top left, top right, bottom left, bottom right. Both triangles, 0-1-2 and
        // 2-1-3, run clockwise as seen with y down, so neither is removed by the default back-face
        // culling.
        const float t = float(kTarget);
        const Vertex2D v[4] = {{{0, 0, z}, {r, g, b, 1}, {0, 0}},
                               {{t, 0, z}, {r, g, b, 1}, {1, 0}},
                               {{0, t, z}, {r, g, b, 1}, {0, 1}},
                               {{t, t, z}, {r, g, b, 1}, {1, 1}}};
        return {v[0], v[1], v[2], v[2], v[1], v[3]};
    }
    static const uint8_t* pixel(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) {
        // Four bytes to a pixel, rows from the top: pixel (4, 1) starts at byte (1 * 16 + 4) * 4 =
        // 80. The pointer refers into the caller's vector.
        return &pixels[(y * kTarget + x) * 4];
    }
    // A red triangle in the top-left corner, clockwise as the target shows it (y down).
    static std::vector<Vertex2D> topLeftTriangle(bool clockwise = true) {
        // The corners (0,0), (8,0) and (0,8) cover the pixels whose centres satisfy x + y < 8.
        // Pixel (1,1) and pixel (4,1), with 4.5 + 1.5 = 6, are inside; pixels (1,14) and (14,14)
        // are outside. The tests sample these points. Swapping the last two corners reverses the
        // winding and keeps the area.
        const Vertex2D a{{0, 0, 0}, {1, 0, 0, 1}, {0, 0}};
        const Vertex2D b{{8, 0, 0}, {1, 0, 0, 1}, {1, 0}};
        const Vertex2D c{{0, 8, 0}, {1, 0, 0, 1}, {0, 1}};
        return clockwise ? std::vector<Vertex2D>{a, b, c} : std::vector<Vertex2D>{a, c, b};
    }

    std::unique_ptr<vulkantest::VulkanTestDevice> m_vulkan;
    std::unique_ptr<PipelineCache> m_cache;
    // Not owned. A test that sets it must clear it before its pools go out of scope.
    DescriptorPools* m_pools = nullptr; // set: descriptors bound through these pools
    Device* m_device = nullptr;
    std::unique_ptr<PipelineState> m_state;
    Ref<Buffer> m_constants;
    Ref<Buffer> m_pixelConstants;
    TestResolver m_resolver;
};

TEST_F(VulkanPipelinesTest, DrawsKeepDirect3DsOrientationWindingAndScissor) {
    primitive2DState("primitive2d_colour");
    struct Case {
        const char* what;
        bool clockwise;
        uint32_t frontCounterClockwise;
        bool scissorEnable;
        bool topLeftDrawn, rightOfScissorDrawn;
    };
    // The second and third rows draw the same counter-clockwise triangle; only the front-face
    // setting tells them apart, so culling is shown to follow the state and not a fixed winding.
    // The last row cuts at x = 2, which keeps pixel (1,1) and drops pixel (4,1).
    const Case cases[] = {
        {"default state", true, 0, false, true, true},
        {"back face culled", false, 0, false, false, false},
        {"counter-clockwise front face", false, 1, false, true, true},
        {"scissor enabled", true, 0, true, true, false},
    };
    // A scissor set but only obeyed where the rasterizer state enables it.
    m_state->scissors[0] = Rect{0, 0, 2, int32_t(kTarget)};
    m_state->scissorCount = 1;
    for (const Case& c : cases) {
        RasterizerDesc desc;
        desc.FrontCounterClockwise = c.frontCounterClockwise;
        desc.ScissorEnable = c.scissorEnable ? 1 : 0;
        m_state->rasterizer = rasterizer(desc);
        const std::vector<uint8_t> pixels = draw(topLeftTriangle(c.clockwise));
        ASSERT_EQ(pixels.size(), size_t(kTarget * kTarget * 4)) << c.what;
        EXPECT_EQ(pixel(pixels, 1, 1)[0], c.topLeftDrawn ? 255 : 0) << c.what;
        EXPECT_EQ(pixel(pixels, 4, 1)[0], c.rightOfScissorDrawn ? 255 : 0) << c.what;
        // Never mirrored to the bottom: y runs down as in Direct3D.
        EXPECT_EQ(pixel(pixels, 1, kTarget - 2)[0], 0) << c.what;
        EXPECT_EQ(pixel(pixels, kTarget - 2, kTarget - 2)[0], 0) << c.what;
    }
    // Winding, culling and scissor are dynamic state: one pipeline served every draw.
    EXPECT_EQ(m_cache->stats().graphicsPipelines, 1u);
    EXPECT_EQ(m_cache->stats().hits, 3u);
}

TEST_F(VulkanPipelinesTest, BlendFactorConstantScalesTheSource) {
    primitive2DState("primitive2d_colour");
    BlendDesc desc;
    desc.RenderTarget[0].BlendEnable = 1;
    // With the destination factor zero the result is source times constant. Red is 1 * 0.5, which
    // is 127.5 of 255 and may round either way, hence the tolerance of 1; green stays 0 because
    // the source has none.
    desc.RenderTarget[0].SrcBlend = 14; // the blend factor
    desc.RenderTarget[0].DestBlend = kBlendZero;
    desc.RenderTarget[0].SrcBlendAlpha = 14;
    desc.RenderTarget[0].DestBlendAlpha = kBlendZero;
    m_state->blend = blend(desc);
    const float factor[4] = {0.5f, 0.25f, 1, 0.5f};
    const std::vector<uint8_t> pixels = draw(topLeftTriangle(), factor);
    ASSERT_FALSE(pixels.empty());
    EXPECT_NEAR(pixel(pixels, 1, 1)[0], 128, 1);
    EXPECT_EQ(pixel(pixels, 1, 1)[1], 0);
    EXPECT_NEAR(pixel(pixels, 1, 1)[3], 128, 1);
    // The write mask keeps alpha out.
    desc.RenderTarget[0].RenderTargetWriteMask = 0x7;
    m_state->blend = blend(desc);
    const std::vector<uint8_t> masked = draw(topLeftTriangle(), factor);
    ASSERT_FALSE(masked.empty());
    EXPECT_NEAR(pixel(masked, 1, 1)[0], 128, 1);
    EXPECT_EQ(pixel(masked, 1, 1)[3], 0);
    // Blend factors and write mask are part of the key, so the second draw needed a pipeline of
    // its own, while the constant itself is given at record time.
    EXPECT_EQ(m_cache->stats().graphicsPipelines, 2u);
}

// A layout counts the storage images of each stage apart: the executor clears a stage's slots
// only where that stage's layouts held some (the driver sets a stage's slots again before every
// later draw once it has any).
TEST_F(VulkanPipelinesTest, LayoutsCountEachStagesStorageImagesApart) {
    primitive2DState("primitive2d_colour");
    BoundPipeline plain, reading;
    std::string why;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), plain, &why)) << why;
    // One count for each graphics stage, in stage order, so the last entry is the pixel stage.
    // Neither of the 2D programs uses a storage image.
    EXPECT_EQ(plain.layout->storageImages, (GraphicsStageCounts{0, 0, 0, 0, 0}));

    // This program is in the tests' set, which the fixture's shader() does not search, so the
    // shader is made by hand for stage 4.
    const std::span<const uint8_t> bytes = shaderprograms::test::findProgram("executor_storage_read");
    Shader* made = nullptr;
    ASSERT_EQ(m_device->CreateShader(4, bytes.data(), bytes.size(), &made), kOk);
    m_state->shaders[4] = adopt(made);
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), reading, &why)) << why;
    // Only the pixel stage's count rises; a single total for the layout would not tell which
    // stage's slots need clearing.
    EXPECT_EQ(reading.layout->storageImages, (GraphicsStageCounts{0, 0, 0, 0, 1}));
}

// Separates what belongs to the pipeline key from what does not. The state is changed step by step
// and not reset in between, so each expected miss differs from the previous lookup in the part
// under test, and the list of handles seen catches a wrong match with any earlier pipeline.
TEST_F(VulkanPipelinesTest, CacheAnswersEqualStateWithThePipelineItMadeAndChangedKeysWithNewOnes) {
    primitive2DState("primitive2d_textured");
    BoundPipeline first, again;
    std::string why;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), first, &why)) << why;
    ASSERT_NE(first.pipeline, VK_NULL_HANDLE);
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), again, &why)) << why;
    EXPECT_EQ(again.pipeline, first.pipeline);
    EXPECT_EQ(again.layout, first.layout);

    // Dynamic state leaves the key alone: depth-stencil, cull mode, depth bias, topology within
    // its class.
    DepthStencilDesc depthDesc;
    depthDesc.DepthFunc = 7;
    depthDesc.StencilEnable = 1;
    DepthStencilState* depth = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilState(&depthDesc, &depth), kOk);
    m_state->depthStencil = adopt(depth);
    RasterizerDesc rasterDesc;
    rasterDesc.CullMode = kCullNone;
    rasterDesc.DepthBias = 3;
    m_state->rasterizer = rasterizer(rasterDesc);
    // A strip and a list are both of the triangle class, so the exact topology can be set
    // dynamically; the line list further down belongs to another class and needs a new pipeline.
    m_state->topology = kTopologyTriangleStrip;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), again, &why)) << why;
    EXPECT_EQ(again.pipeline, first.pipeline);

    // Each of these makes a pipeline of its own.
    std::vector<VkPipeline> seen{first.pipeline};
    auto expectNew = [&](const char* what, const TargetFormats& targets) {
        BoundPipeline made;
        std::string reason;
        // An ASSERT inside a lambda leaves only the lambda. If it fires, the handle is not added
        // and the final count no longer matches.
        ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, targets, made, &reason)) << what << ": " << reason;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), made.pipeline), seen.end()) << what;
        seen.push_back(made.pipeline);
    };
    m_state->topology = kTopologyLineList;
    expectNew("line class", colourTarget());
    m_state->topology = kTopologyTriangleList;
    BlendDesc blendDesc;
    blendDesc.RenderTarget[0].BlendEnable = 1;
    blendDesc.RenderTarget[0].SrcBlend = kBlendSrcAlpha;
    blendDesc.RenderTarget[0].DestBlend = kBlendInvSrcAlpha;
    m_state->blend = blend(blendDesc);
    expectNew("blend", colourTarget());
    // Cull mode and depth bias were set in this description earlier without causing a miss, so the
    // new pipeline here is due to the fill mode alone.
    rasterDesc.FillMode = kFillWireframe;
    m_state->rasterizer = rasterizer(rasterDesc);
    expectNew("fill mode", colourTarget());
    TargetFormats other = colourTarget();
    other.color[0] = VK_FORMAT_B8G8R8A8_UNORM;
    expectNew("target format", other);
    TargetFormats withDepth = colourTarget();
    // The target format returns to the usual one in withDepth, so the new key differs from the
    // earlier ones by its depth format. The two steps after this keep withDepth for the same
    // reason.
    withDepth.depth = VK_FORMAT_D32_SFLOAT;
    expectNew("depth format", withDepth);
    m_state->sampleMask = 0x1;
    expectNew("sample mask", withDepth);
    m_state->shaders[4] = shader("primitive2d_modulate");
    expectNew("pixel program", withDepth);
    // The first pipeline and seven changes make eight. A larger count in the cache would mean that
    // one of the supposed hits had built something.
    EXPECT_EQ(m_cache->stats().graphicsPipelines, seen.size());

    // The same programs made again as new seam objects find the same modules.
    const uint64_t modules = m_cache->stats().modules;
    m_state->shaders[0] = shader("primitive2d_vertex");
    m_state->shaders[4] = shader("primitive2d_modulate");
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, withDepth, again, &why)) << why;
    EXPECT_EQ(again.pipeline, seen.back());
    EXPECT_EQ(m_cache->stats().modules, modules);
}

// Follows bindings from the pipeline state to the Vulkan write structures. In the joined layout, a
// binding is stage * kStageBindingStride plus the number within the program, so the pixel stage's
// t0 is 4 * kStageBindingStride + 16 and the vertex stage's b0 is simply 0.
TEST_F(VulkanPipelinesTest, DescriptorWritesFollowTheJoinedBindings) {
    primitive2DState("primitive2d_textured");
    BoundPipeline pipeline;
    std::string why;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), pipeline, &why)) << why;
    ASSERT_NE(pipeline.layout, nullptr);
    EXPECT_TRUE(pipeline.layout->push);
    // The four are the vertex stage's b0 and the pixel stage's b0, t0 and s0. The two constant
    // buffers count separately, as the stage offset keeps them on different bindings.
    ASSERT_EQ(pipeline.layout->bindings.size(), 4u);

    Texture2DDesc textureDesc;
    textureDesc.Width = textureDesc.Height = 4;
    textureDesc.Format = kFormatR8G8B8A8Unorm;
    textureDesc.BindFlags = kBindShaderResource;
    Texture2D* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&textureDesc, nullptr, &texture), kOk);
    auto textureRef = adopt(texture);
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), kOk);
    auto viewRef = adopt(view);
    // Bound to the pixel stage's t0; the vertex stage's t0 holds nothing the programs read.
    m_state->resources[4][0] = viewRef;
    SamplerDesc samplerDesc;
    samplerDesc.Filter = kFilterMinMagMipPoint;
    SamplerState* samplerState = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&samplerDesc, &samplerState), kOk);
    m_state->samplers[4][0] = adopt(samplerState);
    // An arbitrary value to recognise in the result. The test only builds the write structures and
    // submits no commands with them, so it need not be a real image view.
    m_resolver.images[view] = reinterpret_cast<VkImageView>(uintptr_t(0x1234));

    DescriptorWrites writes;
    ASSERT_TRUE(m_cache->descriptorWrites(*m_state, pipeline, m_resolver, writes, &why)) << why;
    ASSERT_EQ(writes.writes.size(), 4u);
    // Points into writes.writes, so the map and the references taken from it are good only until
    // writes is filled again near the end of the test.
    std::map<uint32_t, const VkWriteDescriptorSet*> byBinding;
    for (const VkWriteDescriptorSet& w : writes.writes)
        byBinding[w.dstBinding] = &w;
    ASSERT_TRUE(byBinding.count(0));
    ASSERT_TRUE(byBinding.count(4 * kStageBindingStride));
    // Compares with the pixel stage's own buffer; finding the vertex stage's buffer here would
    // mean that the stage offset was lost on the way.
    EXPECT_EQ(byBinding[4 * kStageBindingStride]->pBufferInfo->buffer,
              m_resolver.buffers[m_pixelConstants.get()]);
    ASSERT_TRUE(byBinding.count(4 * kStageBindingStride + 16));
    ASSERT_TRUE(byBinding.count(4 * kStageBindingStride + 160));
    const VkWriteDescriptorSet& cb = *byBinding[0];
    EXPECT_EQ(cb.descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    ASSERT_NE(cb.pBufferInfo, nullptr);
    EXPECT_EQ(cb.pBufferInfo->buffer, m_resolver.buffers[m_constants.get()]);
    // The range is the size the resolver gave, 16 bytes.
    EXPECT_EQ(cb.pBufferInfo->range, 16u);
    const VkWriteDescriptorSet& image = *byBinding[4 * kStageBindingStride + 16];
    EXPECT_EQ(image.descriptorType, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
    ASSERT_NE(image.pImageInfo, nullptr);
    EXPECT_EQ(image.pImageInfo->imageView, m_resolver.images[view]);
    const VkWriteDescriptorSet& sampler = *byBinding[4 * kStageBindingStride + 160];
    EXPECT_EQ(sampler.descriptorType, VK_DESCRIPTOR_TYPE_SAMPLER);
    ASSERT_NE(sampler.pImageInfo, nullptr);
    EXPECT_NE(sampler.pImageInfo->sampler, VK_NULL_HANDLE);
    // Equal descriptions share one sampler; an empty slot takes the default description's.
    SamplerState* twin = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&samplerDesc, &twin), kOk);
    auto twinRef = adopt(twin);
    // twin is another object with the same description, so the match shows that samplers are
    // cached by their contents.
    EXPECT_EQ(m_cache->sampler(twin), sampler.pImageInfo->sampler);
    EXPECT_NE(m_cache->sampler(nullptr), sampler.pImageInfo->sampler);
    // The point sampler, shared by both objects, and the default one made for the null slot.
    EXPECT_EQ(m_cache->stats().samplers, 2u);

    // A slot the resolver has no descriptor for fails the draw, naming the binding.
    m_state->resources[4][0] = Ref<View>();
    EXPECT_FALSE(m_cache->descriptorWrites(*m_state, pipeline, m_resolver, writes, &why));
    EXPECT_NE(why.find("stage 4 binding 16"), std::string::npos) << why;
}

// The compute path: pipelines are found again by program, and bindings read from the compute
// stage's resources and from the separate computeUavs slots.
TEST_F(VulkanPipelinesTest, ComputePipelinesAndUnorderedAccessDescriptors) {
    m_state = std::make_unique<PipelineState>();
    m_state->shaders[kComputeStage] = shader("choppy_water_fft_rows");
    BoundPipeline pipeline, again;
    std::string why;
    ASSERT_TRUE(m_cache->computePipeline(*m_state, pipeline, &why)) << why;
    EXPECT_EQ(pipeline.bindPoint, VK_PIPELINE_BIND_POINT_COMPUTE);
    ASSERT_TRUE(m_cache->computePipeline(*m_state, again, &why)) << why;
    EXPECT_EQ(again.pipeline, pipeline.pipeline);
    EXPECT_EQ(m_cache->stats().computePipelines, 1u);

    m_constants = seamBuffer(96, kBindConstantBuffer);
    m_state->constantBuffers[kComputeStage][0] = m_constants;
    // Made-up handles again; nothing is dispatched. They differ from one another, so a write that
    // picked the wrong buffer would show.
    m_resolver.buffers[m_constants.get()] = reinterpret_cast<VkBuffer>(uintptr_t(0x10));
    m_resolver.sizes[m_constants.get()] = 96;
    std::vector<Ref<View>> views;
    // Two buffers to read and one to write, which matches the program's t18, t19 and u4. Each has
    // 64 bytes in strides of 4, hence 16 elements. The Refs in views keep the views alive, as
    // their addresses are the resolver's keys.
    for (int i = 0; i < 3; ++i) {
        BufferDesc desc;
        desc.ByteWidth = 64;
        desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
        desc.MiscFlags = kMiscBufferStructured;
        desc.StructureByteStride = 4;
        Buffer* b = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &b), kOk);
        auto bRef = adopt(b);
        ViewDesc viewDesc;
        viewDesc.Dimension = kViewBuffer;
        viewDesc.NumElements = 16;
        View* v = nullptr;
        if (i < 2)
            ASSERT_EQ(m_device->CreateShaderResourceView(b, &viewDesc, &v), kOk);
        else
            ASSERT_EQ(m_device->CreateUnorderedAccessView(b, &viewDesc, &v), kOk);
        views.push_back(adopt(v));
        m_resolver.buffers[v] = reinterpret_cast<VkBuffer>(uintptr_t(0x20 + i));
    }
    // The slots are the binding numbers less their class base: 34 - 16 = 18, 35 - 16 = 19 and 196
    // - 192 = 4.
    m_state->resources[kComputeStage][18] = views[0];
    m_state->resources[kComputeStage][19] = views[1];
    m_state->computeUavs[4] = views[2];
    DescriptorWrites writes;
    ASSERT_TRUE(m_cache->descriptorWrites(*m_state, pipeline, m_resolver, writes, &why)) << why;
    ASSERT_EQ(writes.writes.size(), 4u);
    // The unordered-access view was asked for as one, from the compute slots.
    bool uavAsked = false;
    for (size_t i = 0; i < m_resolver.asked.size(); ++i)
        if (m_resolver.asked[i].first == views[2].get())
            uavAsked = m_resolver.askedUnordered[i] &&
                       m_resolver.asked[i].second == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    EXPECT_TRUE(uavAsked);
    for (const VkWriteDescriptorSet& w : writes.writes) {
        // All four bindings belong to the compute stage and so carry its offset; one below it
        // would collide with another stage's range.
        EXPECT_GE(w.dstBinding, uint32_t(kComputeStage) * kStageBindingStride);
        if (w.dstBinding == kComputeStage * kStageBindingStride + 196) {
            ASSERT_NE(w.pBufferInfo, nullptr);
            // 0x20 + 2 is the handle registered for the third buffer, the unordered-access one.
            EXPECT_EQ(w.pBufferInfo->buffer, reinterpret_cast<VkBuffer>(uintptr_t(0x22)));
        }
    }
}

TEST_F(VulkanPipelinesTest, EveryCompiledComputeProgramMakesAPipeline) {
    size_t made = 0;
    for (const shaderprograms::Program& program : shaderprograms::programs()) {
        ProgramImage image;
        ASSERT_TRUE(readProgram(program.bytes, program.size, image));
        // Graphics programs need a whole pipeline state around them, and containers without code
        // have nothing to compile, so both are passed over.
        if (image.stage != uint32_t(kComputeStage) || image.code.empty())
            continue;
        // The state holds just the program. No resources are bound, as making a compute pipeline
        // depends on the program's bindings and not on what fills them.
        m_state = std::make_unique<PipelineState>();
        m_state->shaders[kComputeStage] = shader(program.name);
        BoundPipeline pipeline;
        std::string why;
        EXPECT_TRUE(m_cache->computePipeline(*m_state, pipeline, &why)) << program.name << ": " << why;
        ++made;
    }
    EXPECT_GT(made, 0u);
}

// Each case starts from a state that would draw and breaks one thing. The cache must fail cleanly:
// the output stays null, the reason names the cause, and nothing is left behind in the cache.
TEST_F(VulkanPipelinesTest, DrawsThatCannotRunAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::function<void(PipelineState&)> change;
        const char* reason;
    };
    // A vertex program made without code (a version-1 container), and an input layout made for a
    // program with fewer inputs.
    const std::vector<uint8_t> reflectionOnly = ProgramBuilder(0).input("POSITION", 0, 0).build();
    Shader* bare = nullptr;
    ASSERT_EQ(m_device->CreateShader(0, reflectionOnly.data(), reflectionOnly.size(), &bare), kOk);
    Ref<Shader> bareRef = adopt(bare);
    const InputElementDesc position{"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0};
    InputLayout* positionOnly = nullptr;
    // The layout is valid against the program it was made with, which reads a position and no
    // more. The mismatch arises only when it is paired with primitive2d_vertex, which also reads a
    // colour, so it can be found only at pipeline creation.
    ASSERT_EQ(m_device->CreateInputLayout(&position, 1, reflectionOnly.data(), reflectionOnly.size(),
                                          &positionOnly),
              kOk);
    Ref<InputLayout> positionOnlyRef = adopt(positionOnly);
    const Case cases[] = {
        {"no vertex program", [](PipelineState& s) { s.shaders[0] = Ref<Shader>(); }, "no vertex program"},
        {"program without code", [&](PipelineState& s) { s.shaders[0] = bareRef; }, "no SPIR-V"},
        {"undefined topology", [](PipelineState& s) { s.topology = kTopologyUndefined; }, "topology"},
        {"patch list without tessellation", [](PipelineState& s) { s.topology = kTopologyPatchListBase + 3; },
         "patch-list"},
        {"input layout short of the program's inputs",
         [&](PipelineState& s) { s.inputLayout = positionOnlyRef; }, "does not feed vertex input COLOR0"},
    };
    for (const Case& c : cases) {
        // Builds the full state anew, which undoes the previous case's change.
        primitive2DState("primitive2d_colour");
        c.change(*m_state);
        BoundPipeline pipeline;
        std::string why;
        EXPECT_FALSE(m_cache->graphicsPipeline(*m_state, colourTarget(), pipeline, &why)) << c.what;
        EXPECT_EQ(pipeline.pipeline, VK_NULL_HANDLE) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // Five refusals and not one cached entry, so a failed attempt is not remembered as a pipeline.
    EXPECT_EQ(m_cache->stats().graphicsPipelines, 0u);
}

TEST_F(VulkanPipelinesTest, ViewportsThatCoverNothingSkipTheDraw) {
    primitive2DState("primitive2d_colour");
    BoundPipeline pipeline;
    std::string why;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), pipeline, &why)) << why;
    // recordDynamicState answers whether the draw should go ahead. No viewport and a viewport of
    // zero width both say no, and restoring the width brings back a yes, so the refusal depends on
    // the current state and is not remembered.
    m_vulkan->submit([&](VkCommandBuffer commands) {
        m_state->viewportCount = 0;
        EXPECT_FALSE(m_cache->recordDynamicState(commands, *m_state, pipeline, nullptr, {kTarget, kTarget}));
        m_state->viewportCount = 1;
        m_state->viewports[0].Width = 0;
        EXPECT_FALSE(m_cache->recordDynamicState(commands, *m_state, pipeline, nullptr, {kTarget, kTarget}));
        m_state->viewports[0].Width = float(kTarget);
        EXPECT_TRUE(m_cache->recordDynamicState(commands, *m_state, pipeline, nullptr, {kTarget, kTarget}));
    });
}

// A vertex program that writes no point size draws a point list as Direct3D does: the module
// is given the size (the validation layer, which TearDown reads, refuses points without one).
TEST_F(VulkanPipelinesTest, PointListsDrawWithVertexProgramsThatWriteNoPointSize) {
    primitive2DState("primitive2d_colour");
    m_state->topology = kTopologyPointList;
    BoundPipeline pipeline;
    std::string why;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), pipeline, &why)) << why;

    std::vector<uint32_t> words = programWords("primitive2d_vertex");
    ASSERT_TRUE(writePointSize(words));
    uint32_t sizes = 0;
    // The loop binds directly to a member of the temporary, which keeps the whole temporary alive
    // until the loop ends.
    for (const auto& [id, decorations] : decorationsOf(words).decorations)
        sizes += decorations.count(11) != 0 && decorations.at(11) == 1 ? 1 : 0;
    EXPECT_EQ(sizes, 1u);
    const std::vector<uint32_t> once = words;
    // Run a second time, the function finds the output already there and changes nothing; a second
    // point-size variable would make the module invalid.
    ASSERT_TRUE(writePointSize(words));
    EXPECT_EQ(words, once);
    ProgramInterface interface;
    EXPECT_TRUE(inspectProgram(words, interface, &why)) << why;
}

// Draws five points with no pixel program and no targets, so transform feedback is the only
// output, and then compares the captured bytes with the source. The points come from a structured
// buffer that the geometry program reads, which is why no input layout or vertex buffer is set.
TEST_F(VulkanPipelinesTest, StreamOutCapturesTheGeometryProgramsPoints) {
    if (!m_vulkan->pipelineDevice().transformFeedback || !m_vulkan->pipelineDevice().geometryShader)
        GTEST_SKIP() << "the Vulkan device offers no transform feedback or geometry programs";
    m_state = std::make_unique<PipelineState>();
    m_state->shaders[0] = shader("choppy_water_stream_out_vertex");
    m_state->shaders[3] = shader("choppy_water_stream_out");
    m_state->topology = kTopologyPointList;
    m_state->viewports[0] = Viewport{0, 0, float(kTarget), float(kTarget), 0, 1};
    m_state->viewportCount = 1;

    // The grid: position and packed slopes, 16 bytes a point, read from the geometry stage's t0.
    constexpr uint32_t kPoints = 5;
    // 16 bytes, the same as the stride in choppyWaterStreamOut(false): three floats for TEXCOORD0
    // and one component for TEXCOORD1. That match is what allows the grid and the capture to be
    // compared as raw memory.
    struct Point {
        float position[3];
        uint32_t slopes;
    };
    vulkantest::VulkanTestDevice::Buffer grid =
        m_vulkan->makeBuffer(sizeof(Point) * kPoints, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
    Point* points = static_cast<Point*>(grid.mapped);
    // Every point differs in each field, so a swapped or repeated point would show. Point 1, for
    // example, is (1, 0.5, -1) with 0xA0000001. The z of point 0 is negative zero, which the
    // bytewise comparison tells apart from zero.
    for (uint32_t i = 0; i < kPoints; ++i)
        points[i] = Point{{float(i), 0.5f * float(i), -float(i)}, 0xA0000000u + i};
    BufferDesc desc;
    desc.ByteWidth = sizeof(Point) * kPoints;
    desc.BindFlags = kBindShaderResource;
    desc.MiscFlags = kMiscBufferStructured;
    desc.StructureByteStride = sizeof(Point);
    Buffer* seamGrid = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &seamGrid), kOk);
    auto gridRef = adopt(seamGrid);
    ViewDesc viewDesc;
    viewDesc.Dimension = kViewBuffer;
    viewDesc.NumElements = kPoints;
    View* gridView = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(seamGrid, &viewDesc, &gridView), kOk);
    m_state->resources[3][0] = adopt(gridView);
    m_resolver.buffers[gridView] = grid.buffer;

    const StreamOutDeclaration declaration = choppyWaterStreamOut(false);
    BoundPipeline pipeline;
    std::string why;
    // The declaration goes in as an extra argument because it is not part of the pipeline state.
    // The second lookup leaves it out and must give another pipeline, so the declaration has to be
    // part of the key.
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, TargetFormats{}, pipeline, &why, &declaration)) << why;
    BoundPipeline plain;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, TargetFormats{}, plain, &why)) << why;
    EXPECT_NE(plain.pipeline, pipeline.pipeline);

    // One point longer than the data, 96 bytes for 80 expected, and filled with 0xEE, so that a
    // sixth captured point would overwrite the tail and be noticed.
    vulkantest::VulkanTestDevice::Buffer captured = m_vulkan->makeBuffer(
        sizeof(Point) * (kPoints + 1), VK_BUFFER_USAGE_TRANSFORM_FEEDBACK_BUFFER_BIT_EXT);
    std::memset(captured.mapped, 0xEE, sizeof(Point) * (kPoints + 1));
    m_vulkan->submit([&](VkCommandBuffer commands) {
        // Rendering without attachments: the draw still has to happen inside a rendering scope,
        // and the layer count must be at least one.
        auto rendering = vkStruct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
        rendering.renderArea = {{0, 0}, {kTarget, kTarget}};
        rendering.layerCount = 1;
        vkCmdBeginRendering(commands, &rendering);
        vkCmdBindPipeline(commands, pipeline.bindPoint, pipeline.pipeline);
        std::string reason;
        EXPECT_TRUE(m_cache->pushDescriptors(commands, *m_state, pipeline, m_resolver, &reason)) << reason;
        EXPECT_TRUE(m_cache->recordDynamicState(commands, *m_state, pipeline, nullptr, {kTarget, kTarget}));
        const VkDeviceSize offset = 0, size = sizeof(Point) * (kPoints + 1);
        // The capture buffers must be bound before feedback begins, and the pipeline with the Xfb
        // outputs before both. The bound size includes the spare point, so it is not the binding
        // that stops an extra write.
        m_vulkan->bindTransformFeedbackBuffers(commands, 0, 1, &captured.buffer, &offset, &size);
        m_vulkan->beginTransformFeedback(commands, 0, 0, nullptr, nullptr);
        vkCmdDraw(commands, kPoints, 1, 0, 0);
        // Feedback is ended within the same rendering scope in which it began, as Vulkan requires.
        m_vulkan->endTransformFeedback(commands, 0, 0, nullptr, nullptr);
        vkCmdEndRendering(commands);
        // Makes the captured data visible to the host before it is read through the mapping;
        // attachment barriers would not cover writes made by transform feedback.
        auto barrier = vkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
        barrier.srcAccessMask = VK_ACCESS_TRANSFORM_FEEDBACK_WRITE_BIT_EXT;
        barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFORM_FEEDBACK_BIT_EXT,
                             VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0, nullptr, 0, nullptr);
    });
    // Every point as the grid has it, and nothing past the last.
    EXPECT_EQ(std::memcmp(captured.mapped, grid.mapped, sizeof(Point) * kPoints), 0);
    // The 16 bytes after the fifth point; the first and the last of them are checked.
    const auto* tail = static_cast<const uint8_t*>(captured.mapped) + sizeof(Point) * kPoints;
    EXPECT_EQ(tail[0], 0xEE);
    EXPECT_EQ(tail[sizeof(Point) - 1], 0xEE);
}

// Shows that stages are joined by semantic and not by location number. The pixel program's COLOR0
// input is moved to location 1, so joining by number would hand it the texture coordinate; drawing
// the triangle in its vertex colour proves that the names were matched.
TEST_F(VulkanPipelinesTest, StageInputsMeetTheOutputsOfTheirSemantics) {
    primitive2DState("primitive2d_colour");
    // The colour program as a compiler would number it had it declared a texture coordinate
    // first: COLOR0 read at location 1, where the vertex program writes TEXCOORD0.
    const std::span<const uint8_t> bytes = shaderprograms::findProgram("primitive2d_colour");
    ProgramImage image;
    ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image));
    ProgramInterface interface;
    std::string why;
    ASSERT_TRUE(inspectProgram(image.code, interface, &why)) << why;
    ASSERT_EQ(interface.stageInputs.size(), 1u);
    EXPECT_EQ(interface.stageInputs[0].semantic, "COLOR");
    EXPECT_EQ(interface.stageInputs[0].location, 0u);
    // Only the input with this id is moved, from location 0 to 1; its semantic string stays, and
    // that is what the join can still go by.
    ASSERT_TRUE(relocateProgram(image.code, {{interface.stageInputs[0].id, 1}}));
    // Packs the altered words into a container again, since the seam takes containers and not bare
    // SPIR-V.
    const std::vector<uint8_t> moved = writeProgram(image);
    Shader* pixelShader = nullptr;
    ASSERT_EQ(m_device->CreateShader(4, moved.data(), moved.size(), &pixelShader), kOk);
    m_state->shaders[4] = adopt(pixelShader);

    const std::vector<uint8_t> pixels = draw(topLeftTriangle());
    ASSERT_FALSE(pixels.empty());
    const uint8_t* p = pixel(pixels, 1, 1);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
}

// Creates samplers that differ in filter, addressing or border and expects a handle of its own for
// each. Creation errors are also caught by the validation messages read in TearDown, so a non-null
// handle is not the only condition.
TEST_F(VulkanPipelinesTest, SamplersOfEveryKindAreMadeOnTheDevice) {
    struct Case {
        const char* what;
        uint32_t filter;
        uint32_t address;
        float border[4];
    };
    const Case cases[] = {
        {"point", kFilterMinMagMipPoint, kAddressWrap, {0, 0, 0, 0}},
        {"linear mirrored", kFilterMinMagMipLinear, kAddressMirror, {0, 0, 0, 0}},
        {"anisotropic", kFilterAnisotropic, kAddressClamp, {0, 0, 0, 0}},
        {"comparison", kFilterComparisonFlag | kFilterMinMagMipLinear, kAddressClamp, {0, 0, 0, 0}},
        {"comparison anisotropic", 0xD5, kAddressClamp, {0, 0, 0, 0}},
        {"opaque white border", kFilterMinMagMipPoint, kAddressBorder, {1, 1, 1, 1}},
        {"custom border", kFilterMinMagMipLinear, kAddressBorder, {0.25f, 0.5f, 0.75f, 1}},
        {"mirror once", kFilterMinMagMipLinear, 5, {0, 0, 0, 0}},
    };
    std::vector<VkSampler> made;
    // Holds every state for the length of the test, so no later object can be given the address of
    // an earlier one.
    std::vector<Ref<SamplerState>> states;
    for (const Case& c : cases) {
        SamplerDesc desc;
        desc.Filter = c.filter;
        desc.AddressU = desc.AddressV = desc.AddressW = c.address;
        desc.MaxAnisotropy = 16;
        desc.ComparisonFunc = 2;
        // Vulkan forbids a bias above the device's maxSamplerLodBias, so the value has to be
        // brought within the limit before the sampler is made.
        desc.MipLODBias = 20; // beyond every device's limit
        std::copy(c.border, c.border + 4, desc.BorderColor);
        SamplerState* state = nullptr;
        ASSERT_EQ(m_device->CreateSamplerState(&desc, &state), kOk) << c.what;
        states.push_back(adopt(state));
        const VkSampler sampler = m_cache->sampler(state);
        EXPECT_NE(sampler, VK_NULL_HANDLE) << c.what;
        // A repeated handle would mean that some field, such as the border colour, was left out
        // when descriptions were compared.
        EXPECT_EQ(std::find(made.begin(), made.end(), sampler), made.end()) << c.what;
        made.push_back(sampler);
    }
    EXPECT_EQ(m_cache->stats().samplers, std::size(cases));
}

// Follows two full-screen draws, red at 0.25 and green at 0.75, through a depth buffer cleared to
// 1. Red passes LESS; green then fails LESS since 0.75 is not below 0.25, but passes GREATER.
// Without a depth target green simply covers red. The stencil part afterwards uses the same
// two-pass scheme.
TEST_F(VulkanPipelinesTest, DepthAndStencilTestsAreDynamicStateAndNeedTheirTargets) {
    primitive2DState("primitive2d_colour");
    DepthStencilDesc less; // depth on, LESS, writes
    DepthStencilDesc greater;
    greater.DepthFunc = 5;
    // Red near (0.25), then green farther (0.75).
    auto redNear = fullScreen(1, 0, 0, 0.25f);
    auto greenFar = fullScreen(0, 1, 0, 0.75f);
    struct Case {
        const char* what;
        DepthStencilDesc second;
        VkFormat depthFormat;
        uint8_t expectedGreen;
    };
    const Case cases[] = {
        {"the farther draw fails LESS", less, VK_FORMAT_D32_SFLOAT, 0},
        {"the farther draw passes GREATER", greater, VK_FORMAT_D32_SFLOAT, 255},
        // Direct3D: without a depth view the test passes.
        {"no depth target", less, VK_FORMAT_UNDEFINED, 255},
    };
    for (const Case& c : cases) {
        // A copy for the lambda below to capture by value.
        const DepthStencilDesc second = c.second;
        const std::vector<uint8_t> pixels = drawPasses(
            {Pass{[&](PipelineState& s) { s.depthStencil = depthStencil(less); }, redNear},
             Pass{[&, second](PipelineState& s) { s.depthStencil = depthStencil(second); }, greenFar}},
            nullptr, c.depthFormat);
        ASSERT_FALSE(pixels.empty()) << c.what;
        EXPECT_EQ(pixel(pixels, 5, 5)[1], c.expectedGreen) << c.what;
        // The two draws cover the target entirely, so a pixel is either pure green or the red left
        // underneath, and the two channels add up to 255.
        EXPECT_EQ(pixel(pixels, 5, 5)[0], 255 - c.expectedGreen) << c.what;
    }

    // Stencil: the triangle writes the reference where it draws, then a full-screen draw passes
    // only where the stencil equals it.
    DepthStencilDesc mark;
    // Depth testing is off for both stencil passes, so the result depends on the stencil alone.
    mark.DepthEnable = 0;
    mark.StencilEnable = 1;
    mark.FrontFace.StencilPassOp = 3; // replace
    mark.FrontFace.StencilFunc = kComparisonAlways;
    // Copies the marking description and changes the operation and the comparison, so the second
    // pass reads the stencil without altering it. Only front faces are set up, which suffices
    // because both shapes are clockwise.
    DepthStencilDesc equal = mark;
    equal.FrontFace.StencilPassOp = kStencilOpKeep;
    equal.FrontFace.StencilFunc = 3; // equal
    const std::vector<uint8_t> pixels = drawPasses({Pass{[&](PipelineState& s) {
                                                             s.depthStencil = depthStencil(mark);
                                                             // 0x107 cut to eight bits is 7, the reference of the
                                                             // second pass. If the upper bit reached the
                                                             // comparison or the stored value, the two would not
                                                             // match and the triangle would stay red.
                                                             s.stencilRef =
                                                                 0x107; // Direct3D takes the low eight bits
                                                         },
                                                         topLeftTriangle()},
                                                    Pass{[&](PipelineState& s) {
                                                             s.depthStencil = depthStencil(equal);
                                                             s.stencilRef = 7;
                                                         },
                                                         fullScreen(0, 1, 0, 0.5f)}},
                                                   nullptr, VK_FORMAT_D32_SFLOAT_S8_UINT);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixel(pixels, 1, 1)[1], 255);
    EXPECT_EQ(pixel(pixels, 1, 1)[0], 0);
    // Outside the triangle the stencil is still the cleared 0, which is not 7, so the green draw
    // leaves the corner untouched.
    EXPECT_EQ(pixel(pixels, kTarget - 2, kTarget - 2)[1], 0);
    // Depth and stencil state never entered a pipeline's key.
    EXPECT_EQ(m_cache->stats().graphicsPipelines, 3u); // colour only, with depth, with depth-stencil
}

TEST_F(VulkanPipelinesTest, LayoutsThatCannotBePushedBindSetsFromPools) {
    // A device without push descriptors: every layout is an ordinary set.
    PipelineDevice noPush = m_vulkan->pipelineDevice();
    noPush.pushDescriptor = false;
    // Replaces the cache made in SetUp. This comes before any state is built, so nothing still
    // refers to objects of the old cache.
    m_cache = std::make_unique<PipelineCache>(noPush);
    DescriptorPools pools(m_vulkan->device());
    // From here on drawPasses allocates sets from these pools and binds them.
    m_pools = &pools;
    primitive2DState("primitive2d_colour");
    BoundPipeline bound;
    std::string why;
    ASSERT_TRUE(m_cache->graphicsPipeline(*m_state, colourTarget(), bound, &why)) << why;
    ASSERT_NE(bound.layout, nullptr);
    EXPECT_FALSE(bound.layout->push);
    std::vector<uint8_t> pixels = draw(topLeftTriangle());
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixel(pixels, 1, 1)[0], 255);
    // The vertex program's constants reached it: the triangle is where they place it.
    EXPECT_EQ(pixel(pixels, kTarget - 2, kTarget - 2)[0], 0);
    m_vulkan->submit([&](VkCommandBuffer commands) {
        // A layout made for ordinary sets cannot be pushed to, and the cache has to say so itself,
        // since issuing the push would break Vulkan's rules.
        EXPECT_FALSE(m_cache->pushDescriptors(commands, *m_state, bound, m_resolver, &why));
    });

    // More sets than a pool holds take further pools; a reset gives them all back.
    std::vector<VkDescriptorSet> sets;
    // Enough sets to overflow the first pools. The layout is the one drawn with above, so the set
    // holds real bindings.
    for (int i = 0; i < 600; ++i)
        sets.push_back(pools.allocate(bound.layout->setLayout));
    EXPECT_EQ(std::count(sets.begin(), sets.end(), VK_NULL_HANDLE), 0);
    const size_t grown = pools.poolCount();
    // Growth must show as further pools and not as failed allocations, which the count of null
    // handles has just excluded.
    EXPECT_GE(grown, 3u);
    // Invalidates every set allocated so far, so the handles in sets must not be used after this.
    // It comes after submitted work that used a set.
    pools.reset();
    for (int i = 0; i < 600; ++i)
        EXPECT_NE(pools.allocate(bound.layout->setLayout), VK_NULL_HANDLE);
    // The second round of 600 fits in the pools already made. More pools here would mean that the
    // reset had not given the old sets back.
    EXPECT_EQ(pools.poolCount(), grown);
    // The pools are local to this test while the members live on until TearDown, so the pointer is
    // cleared and the state and cache are released before the pools are destroyed at the closing
    // brace. TearDown's own resets then find nothing to do.
    m_pools = nullptr;
    m_state.reset();
    m_cache.reset();
}

} // namespace
