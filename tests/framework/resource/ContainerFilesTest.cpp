// Framework containers through the loader: raw and compressed files, version 0 and 1 tables,
// absent sections, section readers that fail or stop early, damaged tables, the field scene's
// layouts, model sets, shared children and their unloading, and containers unpacked in memory.
#include "GzBlockWriter.h"
#include "HeightFieldImageWriter.h"
#include "ResourceTestSupport.h"
#include "ShaderFileWriter.h"

#include "ambrix/resource/AXResourceData.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "ambrix/render/AXTerrainShader.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/field/FieldResources.h"
#include "ambrix/resource/TypedLoaders.h"
#include "platform/system/Debug.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/system/Log.h"

using namespace ambrix;
using nerithcontainer::Section;
using restest::bytesOf;

namespace {

// The tests share this fixture: it puts a container on disk, runs one loader on it, and turns the
// resulting children into lists of strings that can be compared whole.
class ContainerTest : public restest::ResourceLoaderTest {
protected:
    // The caller owns the returned handle and has to release it, because several tests end by
    // checking that no resource entry is left. The null check is an EXPECT, since a fatal ASSERT
    // can only be used in a function returning void.
    AXResourceHandle* load(AXResourceHandle* (*loader)(const char*, int32_t, int32_t), const std::string& name,
                           const std::vector<uint8_t>& file) {
        writeResource(name, file);
        AXResourceHandle* handle = loader(name.c_str(), kFieldLoadChannel, 0);
        EXPECT_NE(handle, nullptr);
        if (handle != nullptr)
            handle->waitUntilSettled();
        return handle;
    }
    // A null child becomes "-", so the list keeps the position of each section and a test can tell
    // an absent section from one that was dropped.
    static std::vector<std::string> childNames(const AXResourceHandle* handle) {
        std::vector<std::string> names;
        for (const AXResourceHandle* child : handle->children())
            names.push_back(child != nullptr ? child->getName() : "-");
        return names;
    }
    // Gives the bytes each child was built from, in the same order as childNames and with the same
    // "-" for a null child.
    static std::vector<std::string> childTexts(const AXResourceHandle* handle) {
        std::vector<std::string> texts;
        for (const AXResourceHandle* child : handle->children())
            texts.push_back(child != nullptr ? restest::text(child->getResource()) : "-");
        return texts;
    }
};

// A collision section: box and capsule counts with no shapes.
std::vector<uint8_t> emptyCollision() {
    std::vector<uint8_t> out;
    nerithcontainer::appendU32(out, 0);
    nerithcontainer::appendU32(out, 0);
    return out;
}

// A placement list of one group named name with no items.
void appendGroupList(std::vector<uint8_t>& out, const std::string& name) {
    // The order of the fields is the file format: group count, name length, name, fourteen floats,
    // three bytes, forty-eight floats and the item count. The first floats hold their own index,
    // so value 13 must read back as 13.0 and a reader that slips by one field is noticed.
    nerithcontainer::appendU32(out, 1);
    nerithcontainer::appendU32(out, uint32_t(name.size()));
    nerithcontainer::appendText(out, name);
    for (int i = 0; i < 14; ++i)
        nerithcontainer::appendF32(out, float(i));
    out.insert(out.end(), 3, 0);
    for (int i = 0; i < 48; ++i)
        nerithcontainer::appendF32(out, 0.0f);
    nerithcontainer::appendU32(out, 0);
}

// A field scene of count sections: generic payloads where the framework does not read the kind
// itself, valid framework resources where it does.
std::vector<Section> fieldScene(uint32_t count) {
    // Sections without a case keep the text "payload" and their index, which lets a test name the
    // section a child came from: "payload5" can only be section 5.
    std::vector<Section> sections;
    for (uint32_t i = 0; i < count; ++i) {
        Section section{"s" + std::to_string(i), bytesOf("payload" + std::to_string(i))};
        std::vector<uint8_t> data;
        switch (i) {
        case kFieldScenePlacement:
            appendGroupList(data, "primary");
            // The older layout carries two group lists back to back in one section. A scene of 12
            // sections gets "primary" and "secondary", one of 15 gets "primary" alone; the short
            // scenes of 3 and 6 sections count as older too.
            if (count <= kFieldSceneOlderLayoutSections)
                appendGroupList(data, "secondary");
            section.data = data;
            break;
        case kFieldSceneCollision:
            section.data = emptyCollision();
            break;
        case kFieldSceneDecal:
            section.data.assign(16, 0);
            break;
        // Ten zero words, 40 bytes, are enough for the grass reader to build an empty resource.
        case kFieldSceneGrass:
            for (int k = 0; k < 10; ++k)
                nerithcontainer::appendU32(data, 0);
            section.data = data;
            break;
        case kFieldSceneRiver:
            nerithcontainer::appendU32(data, 0);
            section.data = data;
            break;
        default:
            break;
        }
        sections.push_back(section);
    }
    return sections;
}

} // namespace

// The absent section sits between two present ones of different sizes, 4 and 2 bytes. A reader
// that took too much or too little for the first, or anything for the gap, would not find "CC" at
// the third.
TEST_F(ContainerTest, TextureSetEntersOneChildPerSectionWithExactlyItsBytes) {
    AXResourceHandle* set = load(loadTextureSet, "Tex/set.ambrix",
                                 container({{"a.g1t", bytesOf("AAAA")}, {"b.g1t", {}}, {"c.g1t", bytesOf("CC")}}));
    EXPECT_EQ(set->getState(), AXResourceHandle::kStateDone);
    EXPECT_EQ(set->getResource(), nullptr) << "a container holds only children";
    EXPECT_EQ(childNames(set), (std::vector<std::string>{"a.g1t", "-", "c.g1t"}));
    EXPECT_EQ(childTexts(set), (std::vector<std::string>{"AAAA", "-", "CC"})) << "an absent section takes no bytes";
    // The header still counts the absent section, so this number can be larger than the number of
    // children that are not null.
    EXPECT_EQ(set->header().sectionCount, 3u);
    EXPECT_EQ(set->children()[0]->getChannel(), kFieldLoadChannel);
    set->release();
    EXPECT_EQ(getResourceEntryCount(), 0u) << "the children went with their only owner";
}

// The name alone does not decide how a file is read. The three files all end in .gz, but one is
// compressed, one is a raw container and one is a raw container with a version the loader does not
// know.
TEST_F(ContainerTest, CompressedAndRawContainersNamedGz) {
    const auto image = container({{"one", bytesOf("first")}, {"two", bytesOf("second")}});
    AXResourceHandle* packed = load(loadTextureSet, "packed.ambrix.gz", compressed(image));
    EXPECT_TRUE(packed->isCompressed());
    EXPECT_EQ(childTexts(packed), (std::vector<std::string>{"first", "second"}));
    packed->release();

    AXResourceHandle* raw = load(loadTextureSet, "raw.ambrix.gz", container({{"three", bytesOf("third")}}));
    EXPECT_FALSE(raw->isCompressed()) << "a raw container is read as it is";
    EXPECT_TRUE(raw->isContainer());
    EXPECT_EQ(childTexts(raw), (std::vector<std::string>{"third"}));
    raw->release();

    auto badVersion = container({{"four", bytesOf("x")}});
    // Byte 4 is the low byte of the version. With 2 in it the file no longer passes for a raw
    // container, so it is taken for compressed data, and inflating it fails when the file is
    // opened.
    badVersion[4] = 2;
    AXResourceHandle* failed = load(loadTextureSet, "v2.ambrix.gz", badVersion);
    EXPECT_EQ(failed->getState(), AXResourceHandle::kStateOpenFailed) << "kept compressed, then fails to inflate";
    EXPECT_TRUE(failed->children().empty());
    failed->release();
}

// A name of exactly 32 characters fills the version 0 name field, leaving no room for a
// terminator, and must come back with its last character. Reading "zero" behind it shows that the
// data was also found at the right place for the older table.
TEST_F(ContainerTest, VersionZeroNamesHoldThirtyTwoCharacters) {
    const std::string name(32, 'v');
    AXResourceHandle* set = load(loadTextureSet, "old.ambrix", container({{name, bytesOf("zero")}}, 0));
    EXPECT_EQ(childNames(set), std::vector<std::string>{name});
    EXPECT_EQ(childTexts(set), std::vector<std::string>{"zero"});
    set->release();
}

TEST_F(ContainerTest, AFailedSectionReaderDoesNotMisalignTheNextSection) {
    // A container is named once a process: each run loads one of its own name.
    static int s_run = 0;
    // The counter outlives a single run, so repeating the test in one process gives fail1.ambrix,
    // then fail2.ambrix.
    const std::string name = "fail" + std::to_string(++s_run) + ".ambrix";
    // The capture has to exist before the load starts, or the refusal would be logged without
    // being caught.
    platform::DebugOutputCapture log;
    // The first reader gives up somewhere in its 15 bytes. The second child can only be "GOOD" if
    // the loader moves to the start of the next section itself instead of going on from where the
    // failed reader stopped.
    AXResourceHandle* set = load(loadTextureSet, name,
                                 container({{"bad", bytesOf("FAILING-SECTION")}, {"good", bytesOf("GOOD")}}));
    EXPECT_EQ(log.text(), "resource: " + name + ": section 0 (bad) is refused: the test reader refuses it\n")
        << "once, with the container's and the section's names";
    ASSERT_EQ(set->children().size(), 2u);
    ASSERT_NE(set->children()[0], nullptr) << "still entered under its name";
    EXPECT_EQ(set->children()[0]->getResource(), nullptr);
    EXPECT_EQ(childTexts(set)[1], "GOOD");
    set->release();
}

// The table is checked before any section is read: each damaged file ends in the open-failed state
// with no sections, no children, one log line and no call to a section reader.
TEST_F(ContainerTest, DamagedTablesFailCleanly) {
    struct Case {
        const char* name;
        uint32_t count;
        bool compress;
    };
    // The count 0xFFFFFFFF would overflow a 32-bit product with the entry size, while 5 is a
    // believable count whose entries need 5 * 56 = 280 bytes, more than this one-section file has.
    // The first is tried both raw and compressed.
    for (const Case& c : {Case{"huge.ambrix", 0xFFFFFFFFu, false}, Case{"huge.ambrix.gz", 0xFFFFFFFFu, true},
                          Case{"cut.ambrix", 5, false}}) {
        auto image = container({{"only", bytesOf("data")}});
        // The section count is stored at bytes 20 to 23, low byte first, so 5 becomes 05 00 00 00.
        image[20] = uint8_t(c.count);
        image[21] = uint8_t(c.count >> 8);
        image[22] = uint8_t(c.count >> 16);
        image[23] = uint8_t(c.count >> 24);
        platform::DebugOutputCapture log;
        AXResourceHandle* handle = load(loadTextureSet, c.name, c.compress ? compressed(image) : image);
        EXPECT_EQ(handle->getState(), AXResourceHandle::kStateOpenFailed) << c.name;
        EXPECT_TRUE(handle->sections().empty()) << c.name;
        EXPECT_TRUE(handle->children().empty()) << c.name;
        EXPECT_EQ(log.text(), "resource: RES:" + std::string(c.name) +
                                  " is refused: its section table is cut short or does not fit the file\n");
        handle->release();
    }
    // A container that is not there is not refused.
    platform::DebugOutputCapture log;
    // The loader is called directly here because the fixture's load would first write the file.
    // The state is the same as for a damaged table, so only the log tells a missing container from
    // a refused one.
    AXResourceHandle* absent = loadTextureSet("absent.ambrix", kFieldLoadChannel, 0);
    ASSERT_NE(absent, nullptr);
    absent->waitUntilSettled();
    EXPECT_EQ(absent->getState(), AXResourceHandle::kStateOpenFailed);
    EXPECT_EQ(log.text().find("refused"), std::string::npos) << log.text();
    absent->release();
    // This covers the whole test: neither the damaged files nor the missing one got as far as a
    // section reader.
    EXPECT_TRUE(readers.calls().empty());
}

TEST_F(ContainerTest, ASectionCutShortByTheEndOfTheFileRefusesTheContainer) {
    const auto whole = container({{"first", bytesOf("FIRST")}, {"second", std::vector<uint8_t>(1300, 'x')},
                                  {"third", bytesOf("THIRD")}});
    // The file ends 300 bytes into the second section.
    auto cut = whole;
    // Taking off the 5 bytes of "THIRD" and 1000 of the 1300 bytes of the second section leaves
    // 300 of them. The table is untouched and still promises the full sizes, so the damage shows
    // only once the data is read.
    cut.resize(whole.size() - 5 - 1000);
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    // The refusal is one line, whatever the log levels, naming the file and the section cut (after
    // the test reader's refusal of "FIRST"). A file is named once a process: each run has its own.
    static int s_run = 0;
    const std::string cutName = "cut" + std::to_string(++s_run);
    // In the compressed case the gzip data itself is complete and the container inside it is
    // short, so the end must be noticed in the inflated bytes, with the same message as for the
    // raw file.
    for (const Case& c : {Case{cutName + ".ambrix", cut}, Case{cutName + ".ambrix.gz", compressed(cut)}}) {
        SCOPED_TRACE(c.name);
        platform::DebugOutputCapture log;
        AXResourceHandle* handle = load(loadTextureSet, c.name, c.bytes);
        EXPECT_EQ(handle->getState(), AXResourceHandle::kStateOpenFailed);
        // The first section was entered before the cut was met and stays. The cut section and the
        // one after it keep their places as null children.
        EXPECT_EQ(childNames(handle), (std::vector<std::string>{"first", "-", "-"})) << "nothing from the cut part";
        const std::string& name = c.name;
        // The order of the two lines follows the order of reading: section 0 is refused by its
        // reader before section 1 is found to be short.
        EXPECT_EQ(log.text(), "resource: " + name +
                                  ": section 0 (first) is refused: the test reader refuses it\n" +
                                  "resource: RES:" + name +
                                  " is refused: section 1 \"second\" ends after 300 of its 1300 bytes\n");
        handle->release();
    }
    // The whole file still loads.
    AXResourceHandle* handle = load(loadTextureSet, "whole.ambrix", whole);
    // "FIRST" is refused by the test reader here as well, yet the container is done. A refused
    // section costs only its own child's resource, whereas a cut one fails the container.
    EXPECT_EQ(handle->getState(), AXResourceHandle::kStateDone);
    EXPECT_EQ(childNames(handle), (std::vector<std::string>{"first", "second", "third"}));
    handle->release();
    EXPECT_EQ(getResourceEntryCount(), 0u);
}

// The number of sections selects the layout. With twelve, the terrain shader reader is called with
// its flag off and the placement section is read as two group lists.
TEST_F(ContainerTest, FieldSceneOlderLayoutOfTwelveSections) {
    AXResourceHandle* scene = load(loadFieldScene, "Field/f01/f01.ambrix.gz", compressed(container(fieldScene(12))));
    ASSERT_EQ(scene->children().size(), 12u);
    // The test readers record each call with its kind and flag, so a test can see which reader a
    // section went to even when the child only holds bytes.
    const auto calls = readers.calls();
    auto shader = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == "terrainShader"; });
    ASSERT_NE(shader, calls.end());
    EXPECT_FALSE(shader->flag) << "the framework's blend-map terrain shader";
    auto* placement = dynamic_cast<AXResourceOpl2*>(scene->getChildResource(kFieldScenePlacement));
    ASSERT_NE(placement, nullptr);
    ASSERT_EQ(placement->secondary.size(), 1u) << "two group lists";
    EXPECT_EQ(placement->secondary[0].name, "secondary");
    // The last of the fourteen floats appendGroupList writes, so the fields before it were all
    // read in step.
    EXPECT_EQ(placement->primary[0].values[13], 13.0f);
    EXPECT_NE(dynamic_cast<AXResourceColl*>(scene->getChildResource(kFieldSceneCollision)), nullptr);
    EXPECT_NE(dynamic_cast<AXResourceDecal*>(scene->getChildResource(kFieldSceneDecal)), nullptr);
    auto* data = dynamic_cast<AXResourceData*>(scene->getChildResource(kFieldSceneData));
    ASSERT_NE(data, nullptr);
    // AXResourceData is built by the framework itself and must report the exact size: comparing
    // with "payload5" also catches a byte too many.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->getData()), data->getSize()), "payload5");
    EXPECT_EQ(restest::text(scene->getChildResource(kFieldSceneTerrain)), "payload0");
    EXPECT_EQ(restest::text(scene->getChildResource(kFieldSceneLight)), "payload8");
    const auto kinds = readers.kinds();
    EXPECT_EQ(kinds[0], "terrain0") << "terrain kind chosen by the file's own magic";
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "fieldTextureStates"), 1)
        << "only section 2's texture gets the field sampler states";
    scene->release();
}

// With fifteen sections the shader flag is on, the placement section holds a single list, and
// sections the twelve-section scene lacks are read too. This scene is raw, so both ways of storing
// a scene are covered.
TEST_F(ContainerTest, FieldSceneNewerLayoutOfFifteenSections) {
    AXResourceHandle* scene = load(loadFieldScene, "f02.ambrix", container(fieldScene(15)));
    ASSERT_EQ(scene->children().size(), 15u);
    const auto calls = readers.calls();
    auto shader = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == "terrainShader"; });
    ASSERT_NE(shader, calls.end());
    EXPECT_TRUE(shader->flag) << "the physically based terrain shader";
    auto* placement = dynamic_cast<AXResourceOpl2*>(scene->getChildResource(kFieldScenePlacement));
    ASSERT_NE(placement, nullptr);
    EXPECT_TRUE(placement->secondary.empty()) << "one group list";
    EXPECT_NE(dynamic_cast<AXResourceGrass*>(scene->getChildResource(kFieldSceneGrass)), nullptr);
    EXPECT_NE(dynamic_cast<AXResourceRiver*>(scene->getChildResource(kFieldSceneRiver)), nullptr);
    // Index 13 lies beyond the older twelve sections, so it is read only in the newer layout.
    EXPECT_EQ(restest::text(scene->getChildResource(kFieldSceneTexture4)), "payload13");
    scene->release();
}

// Section 4's collision data: a height-field image becomes the engine height field the field's
// ground stands on; any other file goes to the collision world's reader with its bytes whole.
TEST_F(ContainerTest, FieldSceneCollisionDataTakesAHeightFieldImageAsTheHeightField) {
    nerithcollision::HeightFieldGrid grid;
    grid.cellsX = 2;
    grid.cellsZ = 2;
    grid.cellSize = 100.0f;
    // Two by two cells have three by three corners, hence nine heights. As they are all 10, the
    // field's maximum must be exactly 10.
    grid.heights.assign(9, 10.0f);
    std::vector<Section> sections = fieldScene(15);
    // Only section 4 is replaced; the other sections keep what fieldScene gave them, so
    // "payload13" further down shows that the reading went on in step after the image.
    sections[kFieldSceneCollisionData].data = nerithcollision::buildHeightFieldImage(grid);
    AXResourceHandle* scene = load(loadFieldScene, "hf.ambrix", container(sections));
    auto* field = dynamic_cast<vxgl::CHeightField*>(scene->getChildResource(kFieldSceneCollisionData));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getMaxHeight(), 10.0f);
    const auto kinds = readers.kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "collisionData"), 0) << "the collision world reads no image";
    EXPECT_EQ(restest::text(scene->getChildResource(kFieldSceneTexture4)), "payload13") << "the later sections follow it";
    scene->release();

    // Six sections are enough to include index 4. Its "payload4" is no height-field image, so this
    // time the collision world's reader gets the bytes.
    AXResourceHandle* other = load(loadFieldScene, "cd.ambrix", container(fieldScene(6)));
    EXPECT_EQ(restest::text(other->getChildResource(kFieldSceneCollisionData)), "payload4");
    other->release();
}

// A field scene has at least six children: the three sections the file has, then null ones up to
// six, so that asking for a fixed section by its index stays in range.
TEST_F(ContainerTest, ShortFieldSceneKeepsItsFixedSectionsAsNullChildren) {
    AXResourceHandle* scene = load(loadFieldScene, "f03.ambrix", container(fieldScene(3)));
    EXPECT_EQ(childNames(scene), (std::vector<std::string>{"s0", "s1", "s2", "-", "-", "-"}));
    scene->release();
}

// Children are shared by name across containers, and their lifetime follows references. The two
// files give "shared" different bytes, "S" and "T", so the test can see which one was kept.
TEST_F(ContainerTest, SharedSectionsAndUnloading) {
    AXResourceHandle* a = load(loadTextureSet, "a.ambrix", container({{"shared", bytesOf("S")}, {"onlyA", bytesOf("A")}}));
    AXResourceHandle* b = load(loadTextureSet, "b.ambrix", container({{"shared", bytesOf("T")}, {"onlyB", bytesOf("B")}}));
    EXPECT_EQ(a->children()[0], b->children()[0]) << "one child entry for both";
    EXPECT_EQ(restest::text(b->getChildResource(0)), "S") << "the first one built stays";
    // The lookup takes a reference of its own, which is why the child outlives its container and
    // why held is released at the end. It has to come before a is released, or the entry would
    // already be gone.
    AXResourceHandle* held = findResource("onlyA");
    a->release();
    EXPECT_EQ(restest::text(held->getResource()), "A") << "a child another caller holds survives";
    // Three are left: "S" through b, "B" through b, and "A" through held. Releasing b then leaves
    // only "A".
    EXPECT_EQ(restest::BytesResource::live.load(), 3);
    b->release();
    EXPECT_EQ(restest::BytesResource::live.load(), 1);
    held->release();
    EXPECT_EQ(getResourceEntryCount(), 0u);
}

// A model set is read by file extension and in order, so the position of a section matters: a
// shape placed before the default model is passed over, and one after it is read.
TEST_F(ContainerTest, ModelSetReadsSectionsByExtension) {
    std::vector<uint8_t> oid;
    // Each token is a length byte followed by its characters, and 255 in place of a length ends
    // the list. The ids are positions in that list: alpha is 0 and beta is 1.
    for (const std::string token : {"alpha", "beta"}) {
        oid.push_back(uint8_t(token.size()));
        nerithcontainer::appendText(oid, token);
    }
    oid.push_back(255);
    // The last six characters are what getVersion answers below. The zero fill up to 40 bytes also
    // ends that string.
    std::vector<uint8_t> swg = bytesOf("SWGQ\1\2\3\4\5\6\7\10def013");
    swg.resize(40, 0);
    writeResource("Chara/c01.ambrix",
                  container({{"early.g1h", bytesOf("shape-before-model")},
                             {"default.g1m", bytesOf("model")},
                             {"broken.g1m", bytesOf("FAIL")},
                             {"skin.g1t", bytesOf("tex")},
                             {"default.g1h", bytesOf("shape")},
                             {"names.bin", oid},
                             {"hair.swg", swg},
                             {"notes.txt", bytesOf("ignored")},
                             {"absent.g1t", {}}}));
    // This loader takes no third argument, so the fixture's load cannot call it.
    AXResourceHandle* set = loadModelSetDefault("Chara/c01.ambrix", 0);
    ASSERT_NE(set, nullptr);
    set->waitUntilSettled();
    // Nine sections give six children. The early shape, the unknown .txt and the absent texture
    // leave no null child behind, unlike a texture set, so later children move up and "names.bin"
    // is child 4 though it is section 5.
    EXPECT_EQ(childNames(set), (std::vector<std::string>{"default.g1m", "broken.g1m", "skin.g1t", "default.g1h",
                                                         "names.bin", "hair.swg"}));
    EXPECT_EQ(set->children()[1]->getResource(), nullptr) << "a failed model is entered without a resource";
    auto* ids = dynamic_cast<AXResourceOid*>(set->getChildResource(4));
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->ids.at("beta"), 1);
    auto* swing = dynamic_cast<AXResourceSwg*>(set->getChildResource(5));
    ASSERT_NE(swing, nullptr);
    EXPECT_TRUE(swing->isLoaded());
    EXPECT_STREQ(swing->getVersion(), "def013");
    const auto kinds = readers.kinds();
    // Two models are in the set but one fails, and the marking of parts is recorded once.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "markParts"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "modelSetTextureStates"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "shape"), 1) << "no shape before the default model";
    set->release();
}

// In these sets the position decides the reader, as the section names have no extension to go by:
// the last two sections of the effect set are its texture and its mesh.
TEST_F(ContainerTest, EffectSetAndFieldObjectsLayouts) {
    AXResourceHandle* effects = load(loadEffectSet, "fx.ambrix",
                                     container({{"e0", bytesOf("1")}, {"e1", bytesOf("2")}, {"t", bytesOf("3")}, {"m", bytesOf("4")}}));
    EXPECT_EQ(readers.kinds(), (std::vector<std::string>{"effect", "effect", "deviceTexture", "effectMesh"}));
    effects->release();

    std::vector<Section> objects;
    for (int i = 0; i < 14; ++i)
        objects.push_back({"o" + std::to_string(i), bytesOf("x" + std::to_string(i))});
    AXResourceHandle* group = load(loadFieldObjects, "obj.ambrix", container(objects));
    const auto kinds = readers.kinds();
    // The record runs on from the effect set, whose four calls are skipped here. Fourteen sections
    // lead to only six recorded calls; section 3, for one, becomes an AXResourceData without one.
    EXPECT_EQ(std::vector<std::string>(kinds.begin() + 4, kinds.end()),
              (std::vector<std::string>{"model", "model", "model", "motion", "texture", "model"}));
    EXPECT_NE(dynamic_cast<AXResourceData*>(group->getChildResource(3)), nullptr);
    group->release();
}

// Unpacking in memory uses no loader and no handles: it fills a list with the name and bytes of
// each section, or fails as a whole.
TEST_F(ContainerTest, UnpackingInMemoryChecksTheTableAgainstTheBytes) {
    const auto image = container({{"a", bytesOf("one")}, {"gap", {}}, {"b", bytesOf("two")}});
    for (const bool packed : {false, true}) {
        const auto bytes = packed ? compressed(image) : image;
        std::vector<UnpackedSection> out;
        ASSERT_TRUE(unpackContainer(bytes.data(), bytes.size(), packed, out, "pre/"));
        // The absent "gap" is left out here, so three sections give two entries and "b" is entry
        // 1. The loader would have kept a null child in its place.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].name, "pre/b");
        EXPECT_EQ(std::string(out[1].data.begin(), out[1].data.end()), "two");
    }
    auto bad = image;
    // The count was 3, so a low byte of 0xFF makes it 255, and 255 entries of 56 bytes would need
    // 14280 bytes.
    bad[20] = 0xFF; // section count far beyond the bytes
    std::vector<UnpackedSection> out;
    EXPECT_FALSE(unpackContainer(bad.data(), bad.size(), false, out));
    auto longSection = image;
    longSection[28 + 4] = 0xFF; // first section larger than the data area
    EXPECT_FALSE(unpackContainer(longSection.data(), longSection.size(), false, out));
    auto longLast = image;
    // The third table entry starts two entries of 56 bytes after the first, so the changed byte is
    // 28 + 112 + 4 = 144. The sections before it are sound, so the check has to cover the whole
    // table before anything is handed out.
    longLast[28 + 2 * 56 + 4] = 0xFF; // the last section runs past the data, the first fits
    EXPECT_FALSE(unpackContainer(longLast.data(), longLast.size(), false, out));
    EXPECT_TRUE(out.empty()) << "a container that fails hands out none of its sections";
}

// The only bound on a container in memory is the inflation limit of 48 times its packed length:
// a larger container unpacks whole, a packed one that would inflate further fails as cut short.
TEST_F(ContainerTest, UnpackingInMemoryIsBoundOnlyByFortyEightTimesThePackedLength) {
    // 17 << 20 is 17,825,792 bytes, enough to show that no fixed size limit applies to a raw
    // container.
    const std::vector<uint8_t> large(17u << 20, 0x5A);
    const auto image = container({{"big", large}});
    std::vector<UnpackedSection> out;
    ASSERT_TRUE(unpackContainer(image.data(), image.size(), false, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].data.size(), large.size());

    const auto zeros = container({{"z", std::vector<uint8_t>(400000, 0)}});
    const auto packed = compressed(zeros);
    // This is a precondition. To be allowed, 400000 bytes would have to pack into no less than
    // about 8,300; if the test's compressor did worse than that, the refusal below would prove
    // nothing.
    ASSERT_GT(zeros.size(), packed.size() * kUnpackExpansion) << "zeros pack far beyond the limit";
    // The list still holds "big" from the first half, which would spoil the check that a failure
    // leaves it empty.
    out.clear();
    EXPECT_FALSE(unpackContainer(packed.data(), packed.size(), true, out));
    EXPECT_TRUE(out.empty());
}

// The file-based variant reads the disk's file as an engine native file; pack archives, which
// the loader's streams consult first, are not asked.
TEST_F(ContainerTest, AContainerFileIsReadFromTheDiskAlone) {
    const auto image = container({{"a", bytesOf("one")}, {"b", bytesOf("two")}});
    const std::string archive = writeArchive("p.pak", {{"\\data\\x64\\only_packed.ambrix", image,
                                                        nerithpack::makeEntryKey("\\data\\x64\\only_packed.ambrix", 7)}},
                                             false);
    ASSERT_TRUE(mountArchive(0, archive.c_str()));
    // Shows that the archive really serves this name. Without it, the failure on the next call
    // could just mean that the archive was not mounted or the name was wrong.
    ASSERT_FALSE(loadFromArchives("RES:/only_packed.ambrix").empty());
    std::vector<UnpackedSection> out;
    EXPECT_FALSE(loadContainerFile("RES:/only_packed.ambrix", out));
    EXPECT_TRUE(out.empty());

    writeResource("on_disk.ambrix", image);
    writeResource("packed.ambrix.gz", compressed(image));
    // The function is not told whether a file is compressed, so it has to find out for itself for
    // both of these.
    for (const char* name : {"RES:/on_disk.ambrix", "RES:/packed.ambrix.gz"}) {
        SCOPED_TRACE(name);
        out.clear();
        ASSERT_TRUE(loadContainerFile(name, out));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].name, "b");
        EXPECT_EQ(std::string(out[1].data.begin(), out[1].data.end()), "two");
    }
}

// The in-memory unpacking attaches its block stream with blocks smaller than the loader's and
// refuses more than 48 times the packed length: images the container packer writes come back whole
// whether they compress far (a table of zeros), well (text) or not at all.
TEST_F(ContainerTest, PackedContainersUnpackWholeAtAnyCompressionRatio) {
    std::vector<uint8_t> noise(50000);
    uint32_t state = 12345;
    // The fixed seed gives the same bytes in each run. The top byte of the state is used because
    // the low bits of such a generator repeat after a short period.
    for (uint8_t& b : noise)
        b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    std::string text;
    while (text.size() < 70000)
        text += "<record id=\"" + std::to_string(text.size() % 977) + "\" name=\"value\" />\n";
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"zeros", std::vector<uint8_t>(116400, 0)},
        {"noise", noise},
        {"text", bytesOf(text)},
        {"small", bytesOf("one")},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const auto image = container({{"head", bytesOf("h")}, {"body", data}});
        std::vector<uint8_t> packed;
        // Plain compression would take the zeros past the limit, as the test of 400000 zeros
        // shows. For 116400 bytes the packed form must keep at least 2,425 bytes, so this writer
        // has to hold its own ratio down.
        ASSERT_TRUE(gzblock::writeUnpackableContainer(packed, image.data(), image.size()));
        std::vector<UnpackedSection> out;
        ASSERT_TRUE(unpackContainer(packed.data(), packed.size(), true, out));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].data, data);
    }
}

// A texture is looked up by its file name without the folder: "ui/icon.g1t" and "icon.g1t" give
// the same entry. Each call adds a reference, so each needs its own release.
TEST_F(ContainerTest, GetTextureAnswersTheCachedEntryWithoutQueueing) {
    writeResource("ui/icon.g1t", bytesOf("icon"));
    // Starting from 9 shows that the call writes the flag, since a 0 there could otherwise be the
    // initial value. The second call passes null, as the flag is optional.
    uint8_t flag = 9;
    AXResourceHandle* first = getTexture("ui/icon.g1t", &flag);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(first->getChannel(), kTextureLookupChannel);
    first->waitUntilSettled();
    EXPECT_EQ(restest::text(first->getResource()), "icon");
    AXResourceHandle* second = getTexture("icon.g1t", nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(readers.kinds(), std::vector<std::string>{"texture"}) << "read once";
    second->release();
    first->release();
}

TEST_F(ContainerTest, EnvironmentMotionPostEffectAndPairLayouts) {
    std::vector<Section> environment;
    for (int i = 0; i < 26; ++i)
        environment.push_back({"env" + std::to_string(i), bytesOf("e" + std::to_string(i))});
    AXResourceHandle* env = load(loadFieldEnvironment, "f_Env.ambrix", container(environment));
    // Indices 0 to 23 make 24 children, so the last two of the 26 sections get no child, not even
    // a null one.
    EXPECT_EQ(env->children().size(), 24u) << "sections after 23 are not read";
    EXPECT_EQ(readers.kinds().front(), "environment");
    EXPECT_EQ(restest::text(env->getChildResource(23)), "e23");
    env->release();

    const std::vector<Section> two = {{"a", bytesOf("1")}, {"b", bytesOf("2")}};
    for (auto loader : {loadMotion, loadPostEffectSet, loadModelTexturePairs}) {
        // The readers' record also holds the calls of the environment and of earlier turns of this
        // loop, so each turn looks only at what was added after this count.
        const size_t before = readers.calls().size();
        AXResourceHandle* set = load(loader, "set.ambrix", container(two));
        EXPECT_EQ(set->children().size(), 2u);
        const auto kinds = readers.kinds();
        set->release();
        // Fatal on purpose, because the checks below index the last two records.
        ASSERT_EQ(kinds.size(), before + 2);
        if (loader == loadMotion) {
            EXPECT_EQ(kinds[before], "motion");
        } else if (loader == loadPostEffectSet) {
            EXPECT_EQ(kinds[before + 1], "postEffect");
        } else {
            EXPECT_EQ(kinds[before], "model");
            EXPECT_EQ(kinds[before + 1], "texture");
        }
    }
}

TEST_F(ContainerTest, DefaultReadersBuildTheFrameworkTerrainShaderForOlderFieldScenes) {
    // Null puts the default readers in place of the recording ones, so the shader section now
    // needs a real shader file instead of a text payload.
    setResourceReaders(nullptr);
    std::vector<Section> sections = fieldScene(12);
    shaderfile::ShaderFileDesc shader;
    shader.programs[0].push_back(shaderfile::programContainer(0));
    // The technique names program 0 in its first place and has -1 in the other six, which matches
    // the single program added above.
    shader.techniques.push_back({0, -1, -1, -1, -1, -1, -1});
    sections[kFieldSceneTerrainShader].data = shaderfile::writeShaderFile(shader);
    AXResourceHandle* scene = load(loadFieldScene, "old.ambrix", container(sections));
    EXPECT_NE(dynamic_cast<AXTerrainShader*>(scene->getChildResource(kFieldSceneTerrainShader)), nullptr);
    EXPECT_EQ(scene->getChildResource(kFieldSceneTerrain), nullptr) << "without a graphics device no terrain is read";
    // The placement section comes out whole although the terrain before it was not read, so an
    // unread section does not disturb the later ones.
    EXPECT_NE(dynamic_cast<AXResourceOpl2*>(scene->getChildResource(kFieldScenePlacement)), nullptr);
    scene->release();
}
