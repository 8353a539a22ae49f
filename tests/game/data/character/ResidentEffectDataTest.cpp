// The resident effect groups and the action list, both read by hand from encoded files.
#include <gtest/gtest.h>

#include <map>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"

using namespace tabletest;

namespace {

using ResidentEffectDataTest = TableFileTest;

// The tests write XML to a table's path, load it through the singleton and check the records and
// lookups. Most names stand in the XML without their tag prefix, three characters for a group, and
// the loader turns them back into the numbers used as keys. The action list also asks two
// installed callbacks for a character's base model and a base's action base. Those callbacks read
// globals that the tests change between lookups, and they have to be removed again afterwards.
std::string groupName(int value) { return tag(TagGroup::Resident, value).substr(3); }

TEST_F(ResidentEffectDataTest, GroupsAreFoundByTheirKey) {
    const std::string xml = "<root>\n"
                            "  <G Name=\"" + groupName(4) + "\" LoopEndFrame=\"90\">\n"
                            "    <E EffectNo=\"7\" Translation=\"1,2\" ResourceModelName=\"" +
                            tag(TagGroup::Chara, 12).substr(6) + "\"/>\n"
                            "    text between entries\n"
                            "    <E Quaternion=\"0,1,0,0\" Scale=\"2,2,2\" IsAttachWeapon=\"FALSE\" Activity=\"0\"/>\n"
                            "  </G>\n"
                            "  <!-- a comment between groups -->\n"
                            "  <G/>\n"
                            "  <G Name=\"" + groupName(4) + "\" LoopStartFrame=\"3\"/>\n"
                            "  <G Name=\"" + groupName(31) + "\"/>\n"
                            "</root>\n";
    writeTableText(ResidentEffectData::kPath, xml);
    ResidentEffectData* effects = ResidentEffectData::getInstance();
    ASSERT_TRUE(effects->loadAll());
    // The unnamed group and the repeated key 4 both keep their places, while the text and the
    // comment between elements add nothing.
    ASSERT_EQ(effects->getGroups().size(), 4u);
    EXPECT_EQ(effects->getGroups()[1].key, -1);  // no name: never found

    const ResidentEffectGroup* group = effects->findGroup(4);
    ASSERT_NE(group, nullptr);
    // Only the second group of key 4 sets LoopStartFrame to 3, so -1 tells the two apart.
    EXPECT_EQ(group->loopStartFrame, -1);  // the first of the two groups with this key
    EXPECT_EQ(group->loopEndFrame, 90);
    ASSERT_EQ(group->entries.size(), 2u);
    const ResidentEffectEntry& first = group->entries[0];
    EXPECT_EQ(first.effectNo, 7);
    EXPECT_EQ(first.chara, 12);
    EXPECT_FLOAT_EQ(first.translation.getY(), 2.0f);
    // Translation gives two numbers, "1,2", and the missing third reads 0.
    EXPECT_FLOAT_EQ(first.translation.getZ(), 0.0f);
    // Absent attributes do not share one default: the quaternion becomes the identity, but the
    // scale becomes 0, not 1.
    EXPECT_EQ(first.quaternion, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(first.scale.getX(), 0.0f);
    const ResidentEffectEntry& second = group->entries[1];
    EXPECT_EQ(second.chara, -1);  // no model name
    EXPECT_EQ(second.quaternion, Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(second.scale.getY(), 2.0f);
    // The word is matched without regard to case, so "FALSE" clears the flag, whereas the "0" of
    // Activity is a different text and leaves its flag set.
    EXPECT_FALSE(second.isAttachWeapon);
    EXPECT_TRUE(second.activity);  // only "false" is false

    ASSERT_NE(effects->findGroup(31), nullptr);
    EXPECT_EQ(effects->findGroup(32), nullptr);
    // The unnamed group does carry key -1, so a plain search would return it; the lookup has to
    // turn -1 away.
    EXPECT_EQ(effects->findGroup(-1), nullptr);
}

TEST_F(ResidentEffectDataTest, AMissingOrBrokenFileLeavesNoGroupsButLoadingGoesOn) {
    ResidentEffectData* effects = ResidentEffectData::getInstance();
    EXPECT_TRUE(effects->loadAll());
    EXPECT_TRUE(effects->getGroups().empty());
    ASSERT_TRUE(writeDemoResidentEffects(demoSink()));
    ASSERT_TRUE(effects->loadAll());
    EXPECT_EQ(effects->getGroups().size(), 4u);
    EXPECT_NE(effects->findGroup(3), nullptr);
    writeTableText(ResidentEffectData::kPath, "<root><G Name=\"x\">");
    // The result is true although the four demo groups are gone, so a caller must look at the
    // groups to learn whether anything was read.
    EXPECT_TRUE(effects->loadAll());
    EXPECT_TRUE(effects->getGroups().empty());
}

// The character database stand-in: character c has base model baseOf[c], and characters below
// 500 have a record.
int32_t g_baseOfCharacter40 = -1;
// Character 40 takes its base from the global, so a test can give it one outside the table; the
// others are their own base. From 500 up the output is left unwritten, so the result must be
// checked before it is used.
bool fakeCharacterDatabase(int32_t charaId, int32_t* baseModel) {
    if (charaId >= 500)
        return false;
    *baseModel = charaId == 40 ? g_baseOfCharacter40 : charaId;
    return true;
}

class WrenActionListTest : public TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        setCharaBaseModelQuery(fakeCharacterDatabase);
    }
    void TearDown() override {
        // The callback is not tied to the fixture's lifetime, so leaving it set would let later
        // tests resolve characters through it.
        setCharaBaseModelQuery(nullptr);
        TableFileTest::TearDown();
    }
};

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char before the call.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(WrenActionListTest, ActionsAreFoundByCharacterAndNumber) {
    const std::string base3 = tag(TagGroup::CharaBase, 3).substr(11);
    // Base 3 has two entries, the first spelled in small letters, and NOBODY resolves to no base.
    // The Other group holds an effect that must not be picked up.
    const std::string xml = "<root>\n"
        "  <C CharaName=\"" + lowerCase(base3) + "\">\n"
        "    <A Name=\"wave\" ActNo=\"4\" BMotNo=\"9\">\n"
        "      <EfDp><E ef=\"3\" RMdl=\"" + tag(TagGroup::Chara, 7).substr(6) + "\" Bl=\"true\"/>"
        "<E RMdl=\"\" Sc=\"1,1,1\"/></EfDp>\n"
        "      <Other><E ef=\"99\"/></Other>\n"
        "      <EfDp><E ef=\"5\"/></EfDp>\n"
        "      <MdDp><M Name=\"" + tag(TagGroup::Chara, 9) + "\" WrmF=\"2\"><K AcF=\"1\"/><K HdF=\"8\"/></M></MdDp>\n"
        "      <CmDp><Cm AnmDt=\"cam\" OfY=\"3\"><K LcF=\"4\" FrF=\"6\"/></Cm></CmDp>\n"
        "    </A>\n"
        "  </C>\n"
        "  <C CharaName=\"" + base3 + "\"><A ActNo=\"6\"/></C>\n"
        "  <C CharaName=\"NOBODY\"><A ActNo=\"1\"/></C>\n"
        "</root>\n";
    writeTableText(WrenActionList::kPath, xml);
    WrenActionList* list = WrenActionList::getInstance();
    ASSERT_TRUE(list->loadAll());
    ASSERT_EQ(list->getList().size(), 3u);
    EXPECT_EQ(list->getList()[0].charaBaseId, 3);  // written in small letters
    EXPECT_EQ(list->getList()[1].charaBaseId, 3);
    EXPECT_EQ(list->getList()[2].charaBaseId, -1);

    const std::vector<WrenAction>* actions = list->findActions(3);
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->size(), 1u);  // the first entry of the base only
    const WrenAction& wave = (*actions)[0];
    EXPECT_EQ(wave.BMotNo, 9);
    ASSERT_EQ(wave.effects.size(), 3u);  // both effect groups, the other group skipped
    EXPECT_EQ(wave.effects[0].chara, 7);
    EXPECT_TRUE(wave.effects[0].blFlag);
    EXPECT_EQ(wave.effects[0].startFrame, -1);
    EXPECT_EQ(wave.effects[0].endFrame, -1);
    EXPECT_EQ(wave.effects[0].continuousActionNo, -1);
    EXPECT_FLOAT_EQ(wave.effects[0].scale.getX(), 0.0f);
    EXPECT_EQ(wave.effects[1].chara, -1);
    // The 5 comes from the second EfDp group and follows the two effects of the first. If the
    // children of Other were read too, 99 would stand here.
    EXPECT_EQ(wave.effects[2].effectNo, 5);
    ASSERT_EQ(wave.models.size(), 1u);
    EXPECT_EQ(wave.models[0].charaId, 9);
    ASSERT_EQ(wave.models[0].keys.size(), 2u);
    // A key keeps its two attributes as a pair, AcF first and HdF second. This one gives only
    // HdF="8", so its first half stays -1.
    EXPECT_EQ(wave.models[0].keys[1].first, -1);
    EXPECT_EQ(wave.models[0].keys[1].second, 8);
    ASSERT_EQ(wave.cameras.size(), 1u);
    EXPECT_EQ(wave.cameras[0].animationData, "cam");
    EXPECT_EQ(wave.cameras[0].keys[0].second, 6);

    // findAction takes a base and looks through the second entry of the same base as well.
    ASSERT_NE(list->findAction(3, 6), nullptr);
    EXPECT_EQ(list->findAction(3, 4)->BMotNo, 9);
    EXPECT_EQ(list->findAction(3, 5), nullptr);
    // A base model outside the table: the character's own id is the key.
    for (const int32_t base : {737, -1}) {
        g_baseOfCharacter40 = base;
        // Falling back to id 40 finds nothing because no entry has that base. A base of -1 must
        // not be used as a key either, or it would match the NOBODY entry.
        EXPECT_EQ(list->findActions(40), nullptr);
    }
    g_baseOfCharacter40 = 3;
    EXPECT_NE(list->findActions(40), nullptr);
    // No database record: nothing.
    EXPECT_EQ(list->findActions(600), nullptr);
    // Without the callback no character can be resolved, so even 3, which was found above, gives
    // nothing.
    setCharaBaseModelQuery(nullptr);
    EXPECT_EQ(list->findActions(3), nullptr);
}

// Base b's record names the action base g_actionBases[b] (-1 for bases not listed).
std::map<int32_t, int32_t> g_actionBases;
int32_t fakeActionBase(int32_t base) {
    // Uses find because operator[] would insert a 0 for an unlisted base and so redirect it to
    // base 0.
    const auto found = g_actionBases.find(base);
    return found != g_actionBases.end() ? found->second : -1;
}

TEST_F(WrenActionListTest, AnActionBaseInRangeRedirectsTheLookupAndTheFirstActionInFileOrderIsFound) {
    auto entry = [](int32_t base, const std::string& actions) {
        return "<C CharaName=\"" + tag(TagGroup::CharaBase, base).substr(11) + "\">" + actions + "</C>";
    };
    writeTableText(WrenActionList::kPath,
                   "<root>" + entry(5, "<A ActNo=\"1\" BMotNo=\"10\"/><A ActNo=\"1\" BMotNo=\"11\"/>") +
                       entry(8, "<A ActNo=\"1\" BMotNo=\"20\"/>") + entry(5, "<A ActNo=\"2\" BMotNo=\"12\"/>") +
                       "</root>");
    WrenActionList* list = WrenActionList::getInstance();
    ASSERT_TRUE(list->loadAll());
    setCharaActionBaseQuery(&fakeActionBase);
    // Only 8 gets a usable redirect. 737 and -1 are both out of range, so 9 and 10 keep their own
    // base, for which the file has no entry.
    g_actionBases = {{8, 5}, {9, 737}, {10, -1}};
    struct Case {
        int32_t base, actNo, motion;  // -1: no action
    };
    // For {8, 2, 12}, base 8 redirects to 5, the first entry of 5 has only action 1, and the
    // search goes on to its later entry, where action 2 has motion 12. Motion 20 in any row would
    // mean that base 8's own entry was used.
    const Case cases[] = {
        {5, 1, 10},  // two actions of one number: the first in the file
        {5, 2, 12},  // missing from the first entry of base 5, found in its later one
        {8, 1, 10},  // base 8 uses base 5's actions, never its own entry
        {8, 2, 12},
        {9, 1, -1},  // an action base of 737 is outside: its own actions (none)
        {10, 1, -1},
        {5, 3, -1},
    };
    for (const Case& c : cases) {
        const WrenAction* action = list->findAction(c.base, c.actNo);
        EXPECT_EQ(action != nullptr ? action->BMotNo : -1, c.motion) << c.base << " " << c.actNo;
    }
    // TearDown resets only the base model callback, so this one has to be removed here.
    setCharaActionBaseQuery(nullptr);
    EXPECT_EQ(list->findAction(8, 1)->BMotNo, 20) << "without the character database every base is its own";
    g_actionBases.clear();
}

TEST_F(WrenActionListTest, ABrokenFileLeavesTheListEmpty) {
    ASSERT_TRUE(writeDemoActionList(demoSink()));
    WrenActionList* list = WrenActionList::getInstance();
    ASSERT_TRUE(list->loadAll());
    EXPECT_EQ(list->getList().size(), 3u);
    EXPECT_NE(list->findAction(2, 1), nullptr);
    writeTableText(WrenActionList::kPath, "<root><C>");
    // As with the effect groups, a file that does not parse still loads as true, and the three
    // demo entries are dropped, not kept.
    EXPECT_TRUE(list->loadAll());
    EXPECT_TRUE(list->getList().empty());
}

} // namespace
