// Post-effect packages as files: both versions read into the same tables, absent names and
// tables, the header size, every refused fault, and the loaded package's queries.
#include "PostEffectRuntime.h"
#include "PostEffectWriter.h"

#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/posteffect/PostEffectShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using posteffectfile::floatBytes;
using posteffectfile::PackageDesc;
using posteffectfile::Pass;

// Two techniques (three passes); a hidden parameter, one with an annotation; an input texture, a
// work target and a container target; two samplers.
PackageDesc richPackage() {
    // The out-of-range cases in the malformed test lean on the record counts made here: three
    // parameters, three textures, two samplers, two target descriptions, one annotation, one pixel
    // program and one vertex program. One more record of a kind can turn an index that must be
    // refused into a valid one.
    PackageDesc d;
    d.parameters.push_back({"g_vColor", "COLOR", 4, 0, true, -1, floatBytes({1, 2, 3, 4})});
    // The fifth field is false, so the description query refuses this parameter while its default
    // value of 7 stays readable.
    d.parameters.push_back({"g_fHidden", "", 1, 0, false, -1, floatBytes({7})});
    d.parameters.push_back({"g_fScale", "", 1, 0, true, 0, floatBytes({0.5f})});
    // The empty middle string is deliberate input: it must read back as a null pointer between two
    // names that are present.
    d.annotations.push_back({{"UIName", "", "Widget"}, {9, 8, 7}});
    d.renderTargets.push_back({1, 0, 0, 0.5f, 0.5f, 1, 0, 0});
    d.renderTargets.push_back({2, 256, 128, 0.0f, 0.0f, 1, 0, 1});
    d.textures.push_back({"texScene", "INPUT_SCENE", 3, 0});
    // Index -1 means no render-target description. This texture of kind 5 may go without one,
    // while taking the description away from the kind 3 texture above makes the package
    // unreadable.
    d.textures.push_back({"texInput", "", 5, -1});
    d.textures.push_back({"texWork", "", 4, 1});
    d.samplers.push_back({"sScene", "", 0});
    d.samplers.push_back({"sWork", "second", 2});
    d.pixelShaders.push_back(posteffectfile::pixelProgram({"g_vColor"}, {"sScene"}));
    d.vertexShaders.push_back({4, 0, posteffectfile::quadVertexProgram()});
    Pass first;
    first.name = "First";
    first.functor = "PostEffectFunctorDefault";
    first.value = 5;
    first.parameters = {0, 2};
    first.samplers = {0};
    // No functor is set on this pass, so the functor queries have an absent entry between two
    // present ones.
    Pass second;
    second.name = "Second";
    second.parameters = {1};
    second.samplers = {0, 1};
    Pass third;
    third.name = "Third";
    third.functor = "PostEffectFunctorOnce";
    third.parameters = {0};
    // Passes are numbered through the techniques in this order: First is 0, Second is 1 and Third
    // is 2.
    d.techniques.push_back({"Main", {first, second}});
    d.techniques.push_back({"Other", {third}});
    return d;
}

// The heap counts live blocks and the stream is reused by each read of a test. Both are members,
// so they are still alive while a test releases its packages and when TearDown looks at the count.
class PackageTest : public testing::Test {
protected:
    // The bytes are often a temporary that lives only until the calling expression ends. That is
    // long enough for create, but queries made on the package later cannot count on them. A null
    // result means the package was refused, with the reason in error if one was passed.
    vxgl::CPostEffectShader* read(const std::vector<uint8_t>& bytes, const char** error = nullptr) {
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CPostEffectShader::create(&heap, nullptr, &stream, error);
    }
    // Each test must release what it read before it ends. An ASSERT that leaves a test early skips
    // the release, so a failure here can be a follow-up of the one before it.
    void TearDown() override { EXPECT_EQ(heap.live, 0) << "package blocks left allocated"; }

    testsupport::CountedPostEffectHeap heap;
    vxgl::CByteArrayInputStream stream;
};

// This compares raw bytes, so it suits records that hold plain numbers and offsets. A record with
// pointers into its own package would differ between two equal packages. A null on either side
// counts as a difference, so a missing table cannot pass as equal.
template <typename T> bool sameRecord(const T* a, const T* b) {
    return a != nullptr && b != nullptr && std::memcmp(a, b, sizeof(T)) == 0;
}

TEST_F(PackageTest, BothVersionsOfOneContentGiveTheSameTables) {
    PackageDesc desc = richPackage();
    // Both packages stay loaded side by side from one heap and one stream, so reading the second
    // must not disturb the tables of the first.
    vxgl::CPostEffectShader* current = read(posteffectfile::writePackage(desc));
    desc.version = "3100";
    vxgl::CPostEffectShader* old = read(posteffectfile::writePackage(desc));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->isVersion3100());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(sameRecord(current->getParameter(i), old->getParameter(i))) << i;
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(sameRecord(current->getTexture(i), old->getTexture(i))) << i;
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameRecord(current->getPass(i), old->getPass(i))) << i;
        EXPECT_TRUE(sameRecord(current->getFunctor(i), old->getFunctor(i))) << i;
        EXPECT_TRUE(sameRecord(current->getPassState(i), old->getPassState(i))) << i;
        // The binding record leads to objects of its own package, such as the vertex shader, so
        // its bytes are not comparable. The two counts are compared here, and the contents of one
        // binding are checked index by index below.
        EXPECT_EQ(current->getPassBinding(i)->parameterCount, old->getPassBinding(i)->parameterCount) << i;
        EXPECT_EQ(current->getPassBinding(i)->samplerCount, old->getPassBinding(i)->samplerCount) << i;
    }
    for (uint32_t t = 0; t < 2; ++t) {
        EXPECT_TRUE(sameRecord(current->getTechnique(t), old->getTechnique(t)));
        // Three parameters and two samplers are asked for under both techniques, so pairs where
        // the technique does not use the entry are compared as well.
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_TRUE(sameRecord(current->getParameterUsage(t, k), old->getParameterUsage(t, k)));
        for (uint32_t k = 0; k < 2; ++k)
            EXPECT_TRUE(sameRecord(current->getSamplerUsage(t, k), old->getSamplerUsage(t, k)));
    }
    // Pass 1 of the main technique uses the hidden parameter and both samplers, in index order.
    const vxgl::S_PE_PASS_BINDING* binding = old->getPassBinding(1);
    // The count is asserted before the list is indexed, since reading element 0 of an empty list
    // would be out of bounds.
    ASSERT_EQ(binding->parameterCount, 1u);
    EXPECT_EQ(binding->parameters[0].parameter, 1u);
    ASSERT_EQ(binding->samplerCount, 2u);
    EXPECT_EQ(binding->samplers[1].sampler, 1u);
    current->release();
    old->release();
}

// Builds one long technique at the limit of the old layout and one pass past it, and reads it as
// both versions. The parameter is used at the first pass, at pass 31 and, while it exists, at pass
// 32.
TEST_F(PackageTest, OldVersionPassesFrom32OnUseNothing) {
    PackageDesc desc;
    desc.parameters.push_back({"g_fValue", "", 1, 0, true, -1, floatBytes({1})});
    desc.pixelShaders.push_back(posteffectfile::pixelProgram({}, {}));
    desc.vertexShaders.push_back({4, 0, posteffectfile::quadVertexProgram()});
    desc.techniques.push_back({"Long", std::vector<Pass>(32)});
    desc.techniques[0].passes[0].parameters = {0};
    // Pass 31 is the last one an old package can hold, so a use recorded here catches an
    // off-by-one at the upper end.
    desc.techniques[0].passes[31].parameters = {0};
    // Pass 32 and on only exist in "4100".
    desc.techniques[0].passes.push_back(Pass{});
    desc.techniques[0].passes.back().parameters = {0};
    vxgl::CPostEffectShader* current = read(posteffectfile::writePackage(desc));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getPassBinding(32)->parameterCount, 1u);
    current->release();
    // "3100" allows 32 passes a technique: the 33rd is refused, and at 32 the last pass keeps its use.
    desc.version = "3100";
    EXPECT_EQ(read(posteffectfile::writePackage(desc)), nullptr);
    // Taking the extra pass off leaves exactly 32, so the same content now has to load.
    desc.techniques[0].passes.pop_back();
    vxgl::CPostEffectShader* old = read(posteffectfile::writePackage(desc));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->getPassBinding(0)->parameterCount, 1u);
    EXPECT_EQ(old->getPassBinding(31)->parameterCount, 1u);
    // The neighbour of the last pass uses nothing, which shows that the use at 31 was not spread
    // or shifted by one.
    EXPECT_EQ(old->getPassBinding(30)->parameterCount, 0u);
    // Index 32 is one past what the old layout covers. Pass 0 does use this parameter, so an index
    // that wrapped round from 32 to 0 would answer true here.
    EXPECT_FALSE(vxgl::CPostEffectShader::isPassUsing(*old->getParameterUsage(0, 0), 32));
    old->release();
}

TEST_F(PackageTest, EmptyTablesAreAbsentAndFindNothing) {
    PackageDesc desc;
    // A technique with an empty pass list is valid, so the package loads with one technique while
    // its other tables hold nothing.
    desc.techniques.push_back({"Nothing", {}});
    vxgl::CPostEffectShader* package = read(posteffectfile::writePackage(desc));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->getParameter(0), nullptr);
    EXPECT_EQ(package->getTexture(0), nullptr);
    EXPECT_EQ(package->getSampler(0), nullptr);
    EXPECT_EQ(package->getPass(0), nullptr);
    EXPECT_EQ(package->getPassBinding(0), nullptr);
    EXPECT_EQ(package->getTextureSlots(), nullptr);
    vxgl::S_PE_PARAMETER_DESC parameter;
    // A search by name over an absent table must end in a plain false.
    EXPECT_FALSE(package->findParameterDesc("g_vColor", &parameter));
    vxgl::S_PE_TECHNIQUE_DESC technique;
    ASSERT_TRUE(package->getTechniqueDesc(0, &technique));
    // The technique is still described by name, with a pass count of 0, so asking for the functor
    // of its pass 0 has to give null.
    EXPECT_STREQ(technique.name, "Nothing");
    EXPECT_EQ(technique.passCount, 0u);
    EXPECT_EQ(package->getFunctorTypeName(0, 0), nullptr);
    package->release();
}

TEST_F(PackageTest, HeaderSizeChangesTheLengthReadNotTheStart) {
    const std::vector<uint8_t> good = posteffectfile::writePackage(richPackage());
    std::vector<uint8_t> bytes = good;
    // Four bytes longer: the body still starts at byte 100 and reaches into the shader section.
    posteffectfile::put32(bytes, posteffectfile::kHeaderSizeOffset, 96);
    // The body length follows from the end of the table section minus this header size. With 96 in
    // place of 100 it grows by 4, and since reading still starts at byte 100 it stops at tableEnd
    // + 4.
    vxgl::CPostEffectShader* longer = read(bytes);
    ASSERT_NE(longer, nullptr);
    uint32_t tableEnd = 0;
    // The end is taken from the untouched copy, and memcpy is used because the field lies at a
    // byte offset that need not be aligned for a 32-bit read.
    std::memcpy(&tableEnd, good.data() + posteffectfile::kTableSectionEndOffset, 4);
    EXPECT_EQ(stream.getPosition(), tableEnd + 4);
    vxgl::S_PE_TECHNIQUE_DESC technique;
    EXPECT_TRUE(longer->findTechniqueDesc("Other", &technique));
    longer->release();
    // Four bytes shorter: the tables no longer fit.
    posteffectfile::put32(bytes, posteffectfile::kHeaderSizeOffset, 104);
    const char* error = nullptr;
    // With 104 the body comes out 4 bytes short of the last table, and the read must stop with a
    // reason.
    EXPECT_EQ(read(bytes, &error), nullptr);
    EXPECT_STREQ(error, "tables run past the body");
}

TEST_F(PackageTest, NameOffsetsPastTheStringBlockReadAsAbsent) {
    std::vector<uint8_t> bytes = posteffectfile::writePackage(richPackage());
    uint32_t stringBytes = 0;
    std::memcpy(&stringBytes, bytes.data() + posteffectfile::kStringBlockSizeOffset, 4);
    const uint32_t texture0 = posteffectfile::tableOffset(bytes, 4);
    // An offset equal to the block size is the first invalid one, as the last valid byte is at
    // stringBytes - 1. The functor below gets an offset 100 bytes further out, so both the edge
    // and a distant value are covered.
    posteffectfile::put32(bytes, texture0, stringBytes);
    const uint32_t functor0 = posteffectfile::tableOffset(bytes, 12);
    posteffectfile::put32(bytes, functor0, stringBytes + 100);
    vxgl::CPostEffectShader* package = read(bytes);
    ASSERT_NE(package, nullptr);
    vxgl::S_PE_TEXTURE_DESC texture;
    ASSERT_TRUE(package->getTextureDesc(0, &texture));
    EXPECT_EQ(texture.name, nullptr);
    // Only the name offset was overwritten. The semantic in the same record and the functor name
    // of the third pass still have to resolve, so one bad offset does not cost the rest.
    EXPECT_STREQ(texture.semantic, "INPUT_SCENE");
    EXPECT_EQ(package->getFunctorTypeName(0, 0), nullptr);
    EXPECT_STREQ(package->getFunctorTypeName(1, 0), "PostEffectFunctorOnce");
    package->release();
}

TEST_F(PackageTest, MalformedPackagesAreRefusedWithTheirReason) {
    using Bytes = std::vector<uint8_t>;
    using posteffectfile::tableOffset;
    // The cases patch fields by table number and byte offset. Parameter records are 44 bytes, so
    // 44 * 2 + 32 is the annotation index of the third one, and technique records are 12 bytes, so
    // 12 + 8 is the first pass of the second.
    const Bytes good = posteffectfile::writePackage(richPackage());
    const struct Case {
        const char* reason;
        // Most patched indices equal the table's count, the smallest value that must fail: texture
        // 3 of three, sampler state 2 of two, functor 3 of three. For the techniques, a first pass
        // of 1 after a technique of two passes breaks the sequence, and a count of 0 makes 2 + 0
        // instead of 3.
        std::function<void(Bytes&)> breakIt;
    } cases[] = {
        {"short header", [](Bytes& b) { b.resize(99); }},
        {"not a post-effect package", [](Bytes& b) { b[0] = 'X'; }},
        {"unknown version", [](Bytes& b) { std::memcpy(b.data() + 4, "4200", 4); }},
        {"short body", [](Bytes& b) { b.resize(tableOffset(b, 13)); }},
        {"table section ends before the header", [](Bytes& b) { posteffectfile::put32(b, 84, 99); }},
        {"body too large", [](Bytes& b) { posteffectfile::put32(b, 84, 0xFFFFFFF0u); }},
        {"string block not terminated", [](Bytes& b) { b[tableOffset(b, 1) - 1] = 'x'; }},
        {"parameter type code out of range", [](Bytes& b) { posteffectfile::put32(b, tableOffset(b, 1) + 20, 92); }},
        {"annotation index out of range", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 1) + 44 * 2 + 32, 1); }},
        {"default value outside the value block", [](Bytes& b) { posteffectfile::put32(b, tableOffset(b, 1) + 40, 9); }},
        {"unknown texture kind", [](Bytes& b) { posteffectfile::put32(b, tableOffset(b, 4) + 16, 6); }},
        {"render-target description index out of range", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 4) + 20, 2); }},
        {"render target without a description", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 4) + 20, 0xFFFF); }},
        {"sampler-state index out of range", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 6) + 16, 2); }},
        {"sampler texture index out of range", [](Bytes& b) { posteffectfile::put32(b, tableOffset(b, 7), 3); }},
        {"technique first pass does not follow the one before", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 8) + 12 + 8, 1); }},
        {"technique pass counts do not add up to the pass count", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 8) + 12 + 10, 0); }},
        {"pass shader index out of range", [](Bytes& b) { posteffectfile::put32(b, tableOffset(b, 11) + 16, 1); }},
        {"pass functor index out of range", [](Bytes& b) { posteffectfile::put16(b, tableOffset(b, 11) + 22, 3); }},
        {"sampling-offset parameter out of range", [](Bytes& b) { posteffectfile::put32(b, tableOffset(b, 12) + 40, 3); }},
    };
    for (const Case& c : cases) {
        // Each case patches a fresh copy, so a reason can only come from its own fault and not
        // from one left by an earlier case.
        Bytes bytes = good;
        c.breakIt(bytes);
        const char* error = nullptr;
        EXPECT_EQ(read(bytes, &error), nullptr) << c.reason;
        EXPECT_STREQ(error, c.reason);
        // Checked inside the loop so that a block leaked on one error path is reported with that
        // case's reason.
        EXPECT_EQ(heap.live, 0) << c.reason;
    }
    // Each allocation of a read refused in turn.
    for (int skip = 0; skip < 4; ++skip) {
        stream.setBuffer(good.data(), 0, good.size());
        struct RefuseAfter final : public vxgl::IMemoryAllocator {
            testsupport::CountedPostEffectHeap* heap;
            int remaining;
            void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
                // Lets the first skip allocations through and refuses those after them: skip 2
                // grants two and fails the third. Since skip 3 must fail too, a read of this
                // package needs at least four allocations.
                return remaining-- > 0 ? heap->allocate(size, tag) : nullptr;
            }
            // Blocks that were granted came from the counted heap and must go back to it, or the
            // live count below would not return to 0.
            void free(void* pointer) override { heap->free(pointer); }
        } refusing;
        refusing.heap = &heap;
        refusing.remaining = skip;
        EXPECT_EQ(vxgl::CPostEffectShader::create(&refusing, nullptr, &stream), nullptr) << skip;
        EXPECT_EQ(heap.live, 0) << skip;
    }
}

TEST_F(PackageTest, QueriesByIndexAndByName) {
    vxgl::CPostEffectShader* package = read(posteffectfile::writePackage(richPackage()));
    ASSERT_NE(package, nullptr);
    vxgl::S_PE_PARAMETER_DESC parameter;
    ASSERT_TRUE(package->findParameterDesc("g_vColor", &parameter));
    EXPECT_STREQ(parameter.semantic, "COLOR");
    EXPECT_EQ(parameter.valueSize, 16u);
    EXPECT_FALSE(parameter.hasAnnotation);
    // The hidden parameter has no description, but its default value is there.
    EXPECT_FALSE(package->getParameterDesc(1, &parameter));
    // The variable still held the description of g_vColor from the query above, so a null name
    // shows that a refused query clears the output.
    EXPECT_EQ(parameter.name, nullptr);
    uint32_t size = 0;
    const auto* hidden = static_cast<const float*>(package->findParameterValue("g_fHidden", &size));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(*hidden, 7.0f);
    // Index 3 is one past the three parameters.
    EXPECT_EQ(package->getParameterValue(3, &size), nullptr);

    vxgl::S_PE_ANNOTATION_DESC annotation;
    EXPECT_FALSE(package->getParameterAnnotation(0, &annotation));
    ASSERT_TRUE(package->findParameterAnnotation("g_fScale", &annotation));
    EXPECT_STREQ(annotation.strings[0], "UIName");
    // An empty string in the package comes back as null and not as "", so callers have to test
    // before they use it.
    EXPECT_EQ(annotation.strings[1], nullptr);
    EXPECT_STREQ(annotation.strings[2], "Widget");
    EXPECT_EQ(annotation.values[2], 7u);

    vxgl::S_PE_RENDER_TARGET_DESC target;
    // texInput has index -1 for its description, so the texture is found but there is nothing to
    // describe.
    EXPECT_FALSE(package->findRenderTargetDesc("texInput", &target));
    ASSERT_TRUE(package->findRenderTargetDesc("texWork", &target));
    EXPECT_EQ(target.width, 256u);
    vxgl::S_PE_SAMPLER_DESC sampler;
    ASSERT_TRUE(package->findSamplerDesc("sWork", &sampler));
    EXPECT_STREQ(sampler.secondName, "second");
    EXPECT_EQ(sampler.state->texture, 2u);

    for (const char* name : {"First", "Second", "Third"}) {
        vxgl::S_PE_PASS_DESC pass;
        EXPECT_TRUE(package->findPassDesc(name, &pass)) << name;
        EXPECT_STREQ(pass.name, name);
    }
    vxgl::S_PE_PASS_DESC pass;
    EXPECT_TRUE(package->getPassDesc(0, &pass));
    EXPECT_EQ(pass.value, 5u);
    EXPECT_FALSE(package->findPassDesc("Fourth", &pass));
    vxgl::S_PE_TECHNIQUE_DESC technique;
    EXPECT_TRUE(package->findTechniqueDesc("Other", &technique));
    // Third is the name of a pass. Technique and pass names are looked up separately, so it must
    // not match here.
    EXPECT_FALSE(package->findTechniqueDesc("Third", &technique));

    // Main has two passes, so pass 0 of technique 1 has global number 2 + 0. That technique has no
    // pass 1, which gives -1.
    EXPECT_EQ(package->getGlobalPassNumber(1, 0), 2);
    EXPECT_EQ(package->getGlobalPassNumber(1, 1), -1);
    EXPECT_EQ(package->getPassFunctorRecord(0, 1), nullptr) << "the second pass has no functor";
    ASSERT_NE(package->getPassFunctorRecord(1, 0), nullptr);
    uint32_t exposed = 0;
    // Four floats of g_vColor and one of g_fScale make 16 + 4 = 20 bytes in two parameters.
    // Counting the hidden one as well would give 24 and three.
    EXPECT_EQ(package->getExposedParameterSize(&exposed), 20u);
    EXPECT_EQ(exposed, 2u);
    EXPECT_EQ(package->countTexturesOfKind(4), 1u);
    int32_t width = 0, height = 0;
    // Until a size is set the query answers false, so 0 is not mistaken for an override.
    EXPECT_FALSE(package->getSizeOverride(&width, &height));
    package->setSizeOverride(512, 256);
    ASSERT_TRUE(package->getSizeOverride(&width, &height));
    EXPECT_EQ(width, 512);
    package->release();
}

} // namespace
