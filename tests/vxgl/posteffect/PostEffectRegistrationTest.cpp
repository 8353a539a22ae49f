// Post-effect functor type ids, the post-effect system's creator chain, and the domain shader's
// excluded constants: the start-up registrations of the graphics library.
#include "PostEffectRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/shader/ShaderConstantExclusions.h"

namespace {

using vxgl::computePostEffectTypeId;

// The run-time rule, written out plainly to check the compile-time one.
int32_t referenceTypeId(const char* name) {
    // The first character counts twice: once here unscaled and once in the loop times 31. The cast
    // through signed char makes bytes above 0x7F negative on every platform, and the unsigned
    // arithmetic lets the sum wrap modulo 2^32 instead of overflowing.
    uint32_t id = static_cast<uint32_t>(static_cast<signed char>(name[0]));
    uint32_t power = 31;
    // The power of 31 grows by one per character, so "abc" gives 97 + 97 * 31 + 98 * 961 + 99 *
    // 29791 = 3046591.
    for (size_t k = 0; k < std::strlen(name); ++k, power *= 31)
        id += static_cast<uint32_t>(static_cast<signed char>(name[k])) * power;
    return static_cast<int32_t>(id);
}

TEST(PostEffectTypeIdTest, FollowsTheNameRule) {
    // Fails the build, not the run, if the rule stops being usable in constant expressions.
    static_assert(computePostEffectTypeId("abc") == 3046591);
    // Null is checked against a literal because referenceTypeId reads name[0] and cannot take it.
    EXPECT_EQ(computePostEffectTypeId(nullptr), 0);
    EXPECT_EQ(computePostEffectTypeId("a"), 97 + 97 * 31);
    // Bytes above 0x7F count as negative.
    EXPECT_EQ(computePostEffectTypeId("\xE9"), -23 - 23 * 31);
    // From the seventh character on, the power of 31 no longer fits 32 bits, so the long names
    // also compare how the two versions wrap.
    for (const char* name : {"PostEffectFunctorDefault", "PostEffectFunctorRenderAnamorphicStar", "x"})
        EXPECT_EQ(computePostEffectTypeId(name), referenceTypeId(name)) << name;
}

TEST(PostEffectCreatorTest, BuiltInCreatorsAreCompleteAndDistinct) {
    // The order is part of the check: entry i must name creator i, and the tests below pick
    // creators by these positions. Spelling matters as well, since the id is computed from the
    // name.
    const char* const names[vxgl::kBuiltInPostEffectCreatorCount] = {"PostEffectFunctorDefault",
                                                                     "PostEffectFunctorDOFMerge",
                                                                     "PostEffectFunctorMGF",
                                                                     "PostEffectFunctorOnce",
                                                                     "PostEffectFunctorSwitchTex",
                                                                     "PostEffectFunctorRenderStar",
                                                                     "BrightnessAndContrast",
                                                                     "ImabeBasedColorCorrect",
                                                                     "PostEffectFunctorMRT",
                                                                     "PostEffectFunctorRenderLensFlare",
                                                                     "PostEffectFunctorRenderAnamorphicStar",
                                                                     "PostEffectFunctorRenderHexDOF"};
    std::set<int32_t> ids;
    for (int i = 0; i < vxgl::kBuiltInPostEffectCreatorCount; ++i) {
        vxgl::IPostEffectFunctorCreator* creator = vxgl::getBuiltInPostEffectCreators()[i];
        EXPECT_STREQ(creator->getName(), names[i]);
        EXPECT_EQ(creator->getTypeId(), referenceTypeId(names[i]));
        // The creators are shared objects whose links are set while a system runs, so this holds
        // only when no system is alive.
        EXPECT_EQ(creator->getNext(), nullptr);
        ids.insert(creator->getTypeId());
    }
    // The set drops duplicates, so a full count means no two names collide on one id.
    EXPECT_EQ(ids.size(), 12u);
}

TEST(PostEffectCreatorTest, AnswersOnlyForItsOwnId) {
    vxgl::IPostEffectFunctorCreator* defaultCreator = vxgl::getBuiltInPostEffectCreators()[0];
    const int32_t id = defaultCreator->getTypeId();
    EXPECT_EQ(defaultCreator->getSize(id), sizeof(vxgl::CPostEffectFunctorDefault));
    EXPECT_EQ(defaultCreator->getSize(id + 1), 0u);
    // The functor is built in this stack buffer, which therefore has to be large and aligned
    // enough for it.
    alignas(16) unsigned char memory[64];
    vxgl::CPostEffectFunctor* functor = defaultCreator->construct(memory, id);
    ASSERT_NE(functor, nullptr);
    EXPECT_NE(dynamic_cast<vxgl::CPostEffectFunctorDefault*>(functor), nullptr);
    // The storage belongs to the stack, so the destructor is called directly; delete would try to
    // free it.
    functor->~CPostEffectFunctor();
    EXPECT_EQ(defaultCreator->construct(memory, id + 1), nullptr);
    EXPECT_EQ(defaultCreator->construct(nullptr, id), nullptr);
}

TEST(PostEffectSystemTest, LinksEachCreatorOnceAndFindsThemById) {
    {
        // The inner scope destroys the runtime before the checks after it, which look at the state
        // left by shutdown.
        testsupport::PostEffectRuntime runtime;
        vxgl::CPostEffectSystem* system = runtime.system;
        ASSERT_NE(system, nullptr);
        // A second start answers the running system and a second registration links nothing.
        EXPECT_EQ(vxgl::CPostEffectSystem::create(&runtime.heap, runtime.device), system);
        // Creator 3 is already in the chain; linking it again could cut the list short or close it
        // into a loop, which the count below would reveal.
        system->registerFunctorCreator(vxgl::getBuiltInPostEffectCreators()[3]);
        int length = 0;
        for (vxgl::IPostEffectFunctorCreator* walk = system->getHead(); walk != nullptr; walk = walk->getNext())
            ++length;
        EXPECT_EQ(length, 12);
        EXPECT_EQ(system->getHead(), vxgl::getBuiltInPostEffectCreators()[0]);
        // Lookup goes by the id of the exact registered spelling, so the name with "Image" finds
        // nothing while the one with "Imabe" finds creator 7.
        EXPECT_EQ(system->findCreator(computePostEffectTypeId("ImageBasedColorCorrect")), nullptr);
        EXPECT_EQ(system->findCreator(computePostEffectTypeId("ImabeBasedColorCorrect")),
                  vxgl::getBuiltInPostEffectCreators()[7]);
        // An unknown name answers size 0, the same as a creator asked for a foreign id.
        EXPECT_EQ(system->getFunctorSize("ImageBasedColorCorrect"), 0u);
        EXPECT_EQ(system->getFunctorSize("PostEffectFunctorOnce"), sizeof(vxgl::CPostEffectFunctorOnce));
    }
    EXPECT_EQ(vxgl::CPostEffectSystem::getInstance(), nullptr);
    // Shutdown must also clear the links, or a later system or test would start with creators
    // still chained.
    for (int i = 0; i < vxgl::kBuiltInPostEffectCreatorCount; ++i)
        EXPECT_EQ(vxgl::getBuiltInPostEffectCreators()[i]->getNext(), nullptr);
}

TEST(ShaderConstantExclusionTest, OnlyTheClipPlaneIsExcluded) {
    EXPECT_TRUE(vxgl::isExcludedDomainShaderConstant("vizClipPlane"));
    // A longer name with the same beginning must not match, which rules out a prefix comparison.
    EXPECT_FALSE(vxgl::isExcludedDomainShaderConstant("vizClipPlane2"));
    EXPECT_FALSE(vxgl::isExcludedDomainShaderConstant("vizclipplane"));
    EXPECT_FALSE(vxgl::isExcludedDomainShaderConstant(nullptr));
}

} // namespace
