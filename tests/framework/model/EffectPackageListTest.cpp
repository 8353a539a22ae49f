// The effect package list: the list file, resident packages, reference counts and engine effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectFileFixtures.h"
#include "ResourceTestSupport.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "vxgl/effect/EffectObject.h"

namespace {

// Exercises the package list through free functions, against a list file and six package
// containers written anew for each fixture test. A test loads or parses the list, then loads,
// requests and unloads packages by number or builds effects from them. The list and its reference
// counts outlive a single call, so the steps of a test build on one another and teardown has to
// release them.
class EffectPackageListTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        restest::ResourceLoaderTest::SetUp();
        // Packages 0, 1, 100 and 200 are resident; 2 holds one effect and 7 two.
        const std::string list =
            "<EffectPackList>\n"
            "  <Pack no=\"0\" path=\"effect/p000.ambrix\"><Eff number=\"10\"/></Pack>\n"
            "  <Pack no=\"1\" path=\"effect/p001.ambrix\"><Eff number=\"11\"/></Pack>\n"
            "  <Pack no=\"100\" path=\"effect/p100.ambrix\"/>\n"
            "  <Pack no=\"200\" path=\"effect/p200.ambrix\"/>\n"
            "  <Pack no=\"2\" path=\"effect/p002.ambrix\"><Eff number=\"20\"/><Eff number=\"21\"/></Pack>\n"
            "  <Pack no=\"7\" path=\"effect/p007.ambrix\"><Eff number=\"70\"/><Eff number=\"71\"/></Pack>\n"
            "</EffectPackList>\n";
        writeFile(ambrix::kEffectPackageListPath, restest::bytesOf(list));
        writePackage("p000", {"000_base"});
        writePackage("p001", {"001_base"});
        writePackage("p100", {"100_base"});
        writePackage("p200", {"200_base"});
        writePackage("p002", {"020_spark"}); // three entries: effect, shared, mesh set
        writePackage("p007", {"070_smoke", "071_fire"});
    }
    void TearDown() override {
        // The list goes first, while the base fixture's set-up still stands, so that no package or
        // count reaches the next test.
        ambrix::releaseEffectPackageList();
        restest::ResourceLoaderTest::TearDown();
    }

    // A package of the effects followed by its shared entry and its mesh set. Each effect file has
    // one container more than the last digit of its effect number, so tests can tell them apart.
    void writePackage(const std::string& name, const std::vector<std::string>& effects) {
        std::vector<nerithcontainer::Section> sections;
        // The character at index 2 sets the size, so a name needs a digit there: "071_fire" gives
        // 1 + 1 = 2 containers and "020_spark" gives 0 + 1 = 1.
        for (const std::string& effect : effects)
            sections.push_back({effect, effectfixture::demoEffectFile(uint32_t(effect[2] - '0') + 1)});
        // These two come after the effects, so an effect's position in the container matches its
        // place among the Eff elements, and a package of n effects has n + 2 entries.
        sections.push_back({name + "_shared.g1t", restest::bytesOf("shared:" + name)});
        sections.push_back({name + "_mesh.bin", restest::bytesOf("mesh:" + name)});
        writeResource("effect/" + name + ".ambrix", container(sections));
    }
};

} // namespace

TEST(EffectPackageResidency, OnlyZeroOneHundredAndTwoHundredAreResident) {
    // The neighbours 99 and 101 and the negative number show that exact numbers are matched, not a
    // range.
    const struct {
        int32_t package;
        bool resident;
    } cases[] = {{0, true},  {1, true},   {100, true},  {200, true},
                 {2, false}, {99, false}, {101, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ambrix::isResidentEffectPackage(c.package), c.resident) << c.package;
}

TEST_F(EffectPackageListTest, ListLoadsTheResidentPackagesAndCountsTheOthers) {
    ASSERT_TRUE(ambrix::loadEffectPackageList(ambrix::kEffectPackageListPath));
    for (int32_t resident : {0, 1, 100, 200}) {
        const ambrix::EffectPackageInfo info = ambrix::getEffectPackageInfo(resident);
        EXPECT_TRUE(info.loaded) << resident;
        EXPECT_EQ(info.refCount, 1) << resident;
    }
    EXPECT_FALSE(ambrix::getEffectPackageInfo(2).loaded);
    EXPECT_TRUE(ambrix::getEffectPackageInfo(2).listed);

    // Each row: the operation, then the package's count and loaded state after it.
    struct Step {
        const char* what;
        void (*run)();
        int32_t count;
        bool loaded;
    };
    // The rows run in order on package 2 and carry its state along, starting from no references.
    // Loads add up (1, then 2), a forced unload drops 2 to 0 in one call, and a request adds a
    // reference only while the package is not loaded, so the second request stays at 1.
    const Step steps[] = {
        {"load", [] { ambrix::loadEffectPackage(2, false); }, 1, true},
        {"load again", [] { ambrix::loadEffectPackage(2, false); }, 2, true},
        {"unload", [] { ambrix::unloadEffectPackage(2, false); }, 1, true},
        {"unload again", [] { ambrix::unloadEffectPackage(2, false); }, 0, false},
        {"load twice", [] { ambrix::loadEffectPackage(2, false), ambrix::loadEffectPackage(2, false); }, 2,
         true},
        {"force", [] { ambrix::unloadEffectPackage(2, true); }, 0, false},
        {"request", [] { ambrix::requestEffectPackage(2); }, 1, true},
        {"request while loaded", [] { ambrix::requestEffectPackage(2); }, 1, true},
        {"leave the field", [] { ambrix::unloadNonResidentEffectPackages(); }, 0, false},
    };
    for (const Step& step : steps) {
        step.run();
        const ambrix::EffectPackageInfo info = ambrix::getEffectPackageInfo(2);
        EXPECT_EQ(info.refCount, step.count) << step.what;
        EXPECT_EQ(info.loaded, step.loaded) << step.what;
    }
    EXPECT_TRUE(ambrix::isEffectPackageLoaded(0)) << "resident packages stay";
    EXPECT_EQ(ambrix::loadEffectPackage(55, false), 0) << "unlisted";
    EXPECT_FALSE(ambrix::isEffectPackageLoaded(55));

    // Unlike the unload of non-resident packages, this one also takes package 0 from one reference
    // to none.
    ambrix::unloadAllEffectPackages();
    EXPECT_FALSE(ambrix::isEffectPackageLoaded(0));
    EXPECT_EQ(ambrix::getEffectPackageInfo(0).refCount, 0);
}

TEST_F(EffectPackageListTest, EngineEffectsTakeTheSharedEntryAndTheMeshSet) {
    ASSERT_TRUE(ambrix::loadEffectPackageList(ambrix::kEffectPackageListPath));
    // The package of effect 20 loads on demand.
    vxgl::CEffectObject* effect = ambrix::createEngineEffect(20);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getContainerCount(), 1u) << "020_spark";
    EXPECT_EQ(restest::text(effect->getTextureSet()), "shared:p002");
    // Position 1 of a three-entry package is its shared entry, not an effect.
    EXPECT_EQ(ambrix::createEngineEffect(21), nullptr);
    EXPECT_EQ(ambrix::createEngineEffect(99), nullptr) << "unlisted";
    // Effect 71 is the second Eff of package 7, which has four entries, so position 1 is a real
    // effect here.
    vxgl::CEffectObject* second = ambrix::createEngineEffect(71);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getContainerCount(), 2u) << "071_fire";

    // Destroying detaches every container from its parent before the reference goes.
    vxgl::IModelAttachment point;
    // destroyEngineEffect nulls the pointer it is given, so the object is watched through a second
    // pointer with a reference of its own. Without that reference the container could be gone
    // before its parent is read.
    vxgl::CEffectObject* kept = effect;
    kept->addRef();
    kept->getContainer(0)->setParent(&point, 2);
    ambrix::destroyEngineEffect(effect);
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(kept->getContainer(0)->getParent(), nullptr);
    kept->release();
    ambrix::destroyEngineEffect(second);
    EXPECT_EQ(second, nullptr);
    ambrix::destroyEngineEffect(second); // already null: nothing
}

TEST_F(EffectPackageListTest, NamesAndNumbersOfListedEffects) {
    ASSERT_TRUE(ambrix::loadEffectPackageList(ambrix::kEffectPackageListPath));
    // The number comes from the list alone: 71 belongs to package 7, which is not loaded yet.
    EXPECT_EQ(ambrix::getHighestEffectNumber(), 71);
    EXPECT_TRUE(ambrix::isEffectNumberListed(70));
    EXPECT_FALSE(ambrix::isEffectNumberListed(72));
    EXPECT_EQ(ambrix::getEffectEntryName(70), nullptr) << "its package is not loaded";
    // The name search sees loaded packages only; the same search finds 70 once package 7 is
    // loaded.
    EXPECT_EQ(ambrix::findEffectNumberByName("smoke"), -1);
    ambrix::loadEffectPackage(7, false);
    EXPECT_STREQ(ambrix::getEffectEntryName(71), "071_fire");
    EXPECT_EQ(ambrix::findEffectNumberByName("smoke"), 70);
    EXPECT_EQ(ambrix::findEffectNumberByName("shared"), -1) << "shared entries are not effects";
    // The list numbers this effect 10, yet the search answers 0, so the result is not the list's
    // number attribute. Packages 1, 100 and 200 are loaded too and also hold a "base" entry.
    EXPECT_EQ(ambrix::findEffectNumberByName("base"), 0);
    ambrix::clearEffectPackageList();
    EXPECT_FALSE(ambrix::isEffectNumberListed(70));
    EXPECT_EQ(ambrix::getHighestEffectNumber(), -1);
}

TEST_F(EffectPackageListTest, AMissingListLoadsNothing) {
    EXPECT_FALSE(ambrix::loadEffectPackageList("Saves/effect/none.xml"));
    EXPECT_EQ(ambrix::getHighestEffectNumber(), -1);
    // Number 10 is in the list the fixture wrote, but that list is not loaded in this test.
    EXPECT_EQ(ambrix::createEngineEffect(10), nullptr);
}

TEST_F(EffectPackageListTest, AbsentAttributesReadAsZeroAndChildrenCountFromZero) {
    // The element names differ from the fixture's list and still parse, so nesting decides what is
    // a package and what is an effect. The first P has no number and neither has its first E; both
    // read as 0.
    const std::string list = "<L><P path=\"x.ambrix\"><E/><E number=\"9\"/></P><P no=\"abc\"/></L>";
    ASSERT_TRUE(ambrix::parseEffectPackageList(list.data(), list.size()));
    EXPECT_TRUE(ambrix::getEffectPackageInfo(0).listed);
    EXPECT_FALSE(ambrix::getEffectPackageInfo(0).loaded) << "parsing loads nothing";
    EXPECT_TRUE(ambrix::isEffectNumberListed(0));
    EXPECT_EQ(ambrix::getHighestEffectNumber(), 9);
    EXPECT_FALSE(ambrix::parseEffectPackageList("<unclosed", 9));
}
