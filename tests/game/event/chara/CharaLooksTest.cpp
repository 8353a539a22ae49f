// What a character shows and plays from its commands: the part names of mesh groups and their
// nodes, the parts-change variants, the colour's shadow, and the executor's effect, sound, voice,
// face, blink, follow-node, node-offset, cloth and weapon-reload commands against a recording
// effect manager and sound sink.
#include <gtest/gtest.h>

#include "ui/nodes/NodeTransformOverrides.h"

#include "cloth/ClothModelBuilder.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CharaTestSupport.h"
#include "event/chara/CharaSoundRequests.h"
#include "SwingFileWriter.h"
#include "ambrix/resource/AXResourceSwg.h"
#include "ambrix/render/RenderManager.h"
#include "data/character/SkinClothExtensionCore.h"
#include "event/chara/EventExecChara.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/math/Random.h"
#include "framework/FrameworkProbe.h"

namespace {

using namespace charatest;

// Every command in these tests carries this id as its second word, and makeChara gives it to the
// character that runs them.
constexpr int32_t kLooksCharaId = 5;
constexpr uint32_t kLooksEffAdd = 0x73000026u;

// Writes down the effect commands it is handed (with the words as it saw them) and their waits.
class LooksRecordingHost final : public CharaEffectHost {
public:
    // The create calls answer -1, so a caller of this host gets no handle back. Only alpha
    // changes, fade-outs and commands leave a record.
    int32_t createNodeEffect(const Create&) override { return -1; }
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t, float) override {}
    void setEffectAlpha(int32_t handle, float alpha) override { alphas.push_back({handle, alpha}); }
    void fadeOutEffect(int32_t handle) override { faded.push_back(handle); }
    void removeEffect(int32_t) override {}
    bool isEffectAlive(int32_t) const override { return true; }
    // Words and cursor are stored by value and the cursor is not moved on, so a test can read
    // exactly the position the executor passed in.
    bool execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor) override {
        commands.push_back(cmd.words());
        cursors.push_back(cursor);
        return true;
    }
    // The answer is the public flag below. A test sets it to false to hold an effect wait in the
    // queue, then to true to let it end.
    bool isEffectCommandDone(const EventCmdArgList&, int32_t&) override { return done; }
    int32_t createPlacedEffect(ambrix::AXEffectNode*, int32_t, const Placement&) override { return -1; }
    void setEffectFollow(int32_t, const Matrix4&, const Matrix4*) override {}

    std::vector<std::vector<uint32_t>> commands;
    std::vector<int32_t> cursors;
    std::vector<std::pair<int32_t, float>> alphas;
    std::vector<int32_t> faded;
    bool done = true;
};

// Points at the running fixture's host member without owning it. SetUp sets it and TearDown clears
// it before that member is destroyed.
LooksRecordingHost* g_looksHost = nullptr;
CharaEffectHost* resolveLooksHost(const Chara&) {
    return g_looksHost;
}

// The list outlives a single test because it is a function-local static, which is why SetUp has to
// clear it.
std::vector<Chara::SoundPlay>& looksSounds() {
    static std::vector<Chara::SoundPlay> sounds;
    return sounds;
}
void recordLooksSound(const Chara::SoundPlay& play) {
    looksSounds().push_back(play);
}

// Points at a character on a test's stack. The test must null it before that character leaves
// scope.
Chara* g_looksOther = nullptr;
// Answers only for the id of the registered character, so a command naming another id, such as 77,
// gets null.
Chara* findLooksOther(int32_t id) {
    return g_looksOther != nullptr && g_looksOther->getCharaId() == id ? g_looksOther : nullptr;
}

// A character whose mesh groups a test lists itself.
class LooksTestChara : public Chara {
public:
    using Chara::Chara;
    // Only the name is filled in. The index used by meshShown and hideMesh is the order of these
    // calls, starting at 0, and a new entry counts as shown until something hides it.
    void addMesh(const char* name) {
        ambrix::SubModelEntry entry;
        entry.name = name;
        m_subModels.push_back(entry);
    }
    bool meshShown(int32_t i) const { return isSubModelEnabled(i); }
    // Clears the flag directly, past the parts logic, to set up a starting state. The index is not
    // checked, so the mesh must have been added first.
    void hideMesh(int32_t i) { m_subModels[size_t(i)].enabled = false; }
};

class CharaLooksTest : public CharaFixtureTest {
protected:
    // The base fixture is set up first. The recording host and sink are in place before a test
    // makes its character, and sounds left by an earlier test are dropped.
    void SetUp() override {
        CharaFixtureTest::SetUp();
        g_looksHost = &host;
        Chara::setEffectHostResolver(&resolveLooksHost);
        Chara::setSoundSink(&recordLooksSound);
        looksSounds().clear();
    }
    void TearDown() override {
        // The character is destroyed while the host resolver and the sound sink are still set, and
        // before the base fixture is torn down.
        chara.reset();
        Chara::setEffectHostResolver(nullptr);
        Chara::setSoundSink(nullptr);
        g_looksHost = nullptr;
        CharaFixtureTest::TearDown();
    }
    // Tests that need table rows call load before this. The executors are created here because run
    // uses getEventExec without a null check.
    void makeChara() {
        chara = std::make_unique<LooksTestChara>(kLooksCharaId, 0);
        chara->createEventExecs();
    }
    // Starts the command on the character's executor and steps its queue once.
    void run(std::vector<uint32_t> words) {
        // The command is due at time 0 and the queue is processed once with a step of 0. A command
        // that finishes at once is done on return, while one that waits stays in the queue for the
        // test to process again.
        EventExecChara* exec = chara->getEventExec();
        exec->pushCommand(0.0f, EventCmdArgList(std::move(words)));
        exec->processQueue(0.0f);
    }
    // Command words are unsigned. A negative argument wraps, so -1 travels as 0xffffffff and is
    // read back as signed on the other side.
    static uint32_t w(int32_t value) { return uint32_t(value); }

    LooksRecordingHost host;
    std::unique_ptr<LooksTestChara> chara;
};

// The part starts at a "P_" that follows an underscore, ends at the first dot and loses its
// digits: "a_P_B2.c.d" gives "P_B". Without such a marker, or with nothing before the dot as in
// ".P_x", the result is empty.
TEST(CharaPartNames, AMeshGroupNamesItsPartAndThePartItsNodes) {
    const struct {
        const char* mesh;
        const char* part;
    } cases[] = {
        {"x_P_Name3.ext", "P_Name"}, {"body_P_Hair.g1m", "P_Hair"}, {"x_P_Name", "P_Name"},
        {"plain_mesh.1", ""},        {".P_x", ""},                  {"a_P_B2.c.d", "P_B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Chara::partOfMeshGroup(c.mesh), c.part) << c.mesh;
    // A null name gives the empty part and is not read.
    EXPECT_EQ(Chara::partOfMeshGroup(nullptr), "");
    // The leading "P_" of the part is replaced by "H_", the number and "_RFN_", so part "P_Name"
    // with number 2 names the node "H_2_RFN_Name".
    EXPECT_EQ(Chara::partNodeName("P_Name", 2), "H_2_RFN_Name");
    EXPECT_EQ(Chara::partNodeName("P_Name", 4), "H_4_RFN_Name");
    // A name past the buffer is cut, not overrun.
    const std::string longName = "m_P_" + std::string(300, 'z') + ".x";
    // Uncut, the part would have 302 characters: "P_" and 300 letters.
    EXPECT_LE(Chara::partOfMeshGroup(longName.c_str()).size(), 127u);
}

TEST_F(CharaLooksTest, PartsChangeHidesTheOtherVariantsAndAlternatingGroupsKeepOneMeshShown) {
    CharaTableSet set;
    const std::string base = baseTag(0);
    // The row order within a group gives the variant number, so Hat_A is variant 0, Hat_B is 1 and
    // Hat_C is 2.
    for (const char* mesh : {"P_Hat_A", "P_Hat_B", "P_Hat_C"})
        set[CHARA_PARTS_CHANGE].row().set("BaseTag", base).set("GroupNo", 1).set("Node1", mesh);
    // Group 2 comes from a different table than group 1. That is what makes
    // ensureGroupDefaultShown act on it and leave group 1 alone.
    for (const char* mesh : {"P_Mouth_A", "P_Mouth_B"})
        set[CHARA_PAKAPAKA].row().set("BaseTag", base).set("GroupNo", 2).set("Node1", mesh);
    load(set);
    makeChara();
    for (const char* mesh : {"m_P_Hat_A.x", "m_P_Hat_B.x", "m_P_Hat_C.x", "m_P_Mouth_A.x", "m_P_Mouth_B.x"})
        chara->addMesh(mesh);

    // Variant 1 is mesh 1: the two other hats are hidden and the chosen one is left as it was.
    chara->applyPartsChange(1, 1);
    EXPECT_FALSE(chara->meshShown(0));
    EXPECT_TRUE(chara->meshShown(1));
    EXPECT_FALSE(chara->meshShown(2));
    // Mesh 0 was hidden by the step before. Choosing its variant does not show it again.
    chara->applyPartsChange(1, 0);
    EXPECT_FALSE(chara->meshShown(0)) << "a hidden mesh stays hidden when selected";
    chara->applyPartsChange(1, 5);
    EXPECT_FALSE(chara->meshShown(1)) << "variant 5 hides all";

    // With both mouths hidden, group 2 has no visible mesh left, the case in which the default
    // must come back.
    chara->hideMesh(3);
    chara->hideMesh(4);
    chara->ensureGroupDefaultShown(2);
    EXPECT_TRUE(chara->meshShown(3)) << "the first entry comes back";
    EXPECT_FALSE(chara->meshShown(4));
    chara->ensureGroupDefaultShown(1);
    EXPECT_FALSE(chara->meshShown(0)) << "a group of ordinary entries is left alone";

    // Groups 0..5 hold a variant; others change nothing.
    for (int32_t group : {-1, 6})
        chara->setPartsChange(group, 2);
    // A group outside 0..5 reads as -1, the same as after the ignored setPartsChange above.
    EXPECT_EQ(chara->getPartsChange(6), -1);
    // Group 5 is the last one that holds a variant and group 6 the first that does not, so these
    // two commands test both sides of the limit.
    run({0x7300003fu, w(kLooksCharaId), 5, 2});
    run({0x7300003fu, w(kLooksCharaId), 6, 3});
    EXPECT_EQ(chara->getPartsChange(5), 2);
    EXPECT_EQ(chara->getPartsChange(6), -1);
}

TEST_F(CharaLooksTest, OneOfTheFirstTwoPartsModelsStaysShownAndMaterialColoursAreKept) {
    CharaTableSet set;
    // The row order gives the model index the commands use: 0 is Glass, 1 is Hat and 2 is Bag.
    for (const char* name : {"P_Glass", "P_Hat", "P_Bag"})
        set[CHARA_PARTS_MODEL].row().set("PartsModelName", name);
    load(set);
    makeChara();
    for (const char* mesh : {"m_P_Glass.x", "m_P_Hat.x", "m_P_Bag.x"})
        chara->addMesh(mesh);
    // Hat starts hidden, so hiding Glass would leave neither of the first two models visible.
    chara->hideMesh(1);
    run({0x7300009eu, w(kLooksCharaId), 0, 0});
    EXPECT_FALSE(chara->isPartsModelVisible(0));
    EXPECT_TRUE(chara->isPartsModelVisible(1)) << "hiding model 0 while 1 is hidden shows 1";
    // Model 2 lies outside the pair that keeps one member shown, so it simply goes away. Index 17
    // has no row and reads as not visible.
    run({0x7300009eu, w(kLooksCharaId), 2, 0});
    run({0x7300009eu, w(kLooksCharaId), 17, 0});
    EXPECT_FALSE(chara->isPartsModelVisible(2));
    EXPECT_FALSE(chara->isPartsModelVisible(17));
    // The lookup takes the name without its "P_". Hat is visible here only because hiding model 0
    // brought it back.
    EXPECT_TRUE(chara->isMeshGroupShownByName("Hat"));
    EXPECT_FALSE(chara->isMeshGroupShown(-1));

    // Three words for each colour, in hundredths of 0..255: 25500 is 255, which is 1.0, and 12750
    // is 127.5, which is 0.5. The first three words go to the first colour and the rest to the
    // second.
    run({0x730000aau, w(kLooksCharaId), 25500, 0, 12750, 0, 25500, 0});
    EXPECT_FLOAT_EQ(chara->getFirstColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(chara->getFirstColor()[2], 0.5f);
    EXPECT_FLOAT_EQ(chara->getSecondColor()[1], 1.0f);
}

TEST_F(CharaLooksTest, TheDefaultLookHidesTheExtrasAndPrefersTheClothSkirt) {
    makeChara();
    const char* meshes[] = {"m_P_Glass_White.x", "m_P_Bag.x", "m_P_Tear.x", "m_P_Skirt_Weight.x", "m_P_Hair.x"};
    for (const char* mesh : meshes)
        chara->addMesh(mesh);
    // Hair is not one of the extras. It is hidden beforehand to show that the reset does not bring
    // back a group something else has hidden.
    chara->hideMesh(4);
    chara->resetDefaultMeshGroups();
    // Without a cloth skirt the weighted one stays; a group hidden before (a parts change's,
    // a costume's) stays hidden.
    std::string shown;
    // One digit for each mesh in the order added, so "00010" means that only the weighted skirt,
    // mesh 3, is shown.
    for (int32_t i = 0; i < 5; ++i)
        shown += chara->meshShown(i) ? '1' : '0';
    EXPECT_EQ(shown, "00010");

    chara->addMesh("m_P_Skirt_Cloth.x");
    // The cloth skirt starts hidden as Hair did, yet the reset shows it: it is switched on in
    // place of the weighted one, not merely left alone.
    chara->hideMesh(5);
    chara->resetDefaultMeshGroups();
    EXPECT_FALSE(chara->meshShown(3)) << "the weighted skirt";
    EXPECT_TRUE(chara->meshShown(5)) << "the cloth skirt";
    EXPECT_FALSE(chara->meshShown(0));
}

TEST_F(CharaLooksTest, AttachingAnotherCharacterPlacesAndShowsItAndDetachingCanHideIt) {
    makeChara();
    // This character lives on the test's stack, while the finder reaches it through a static
    // pointer. Both are cleared at the end of the test.
    Chara other(9, 0);
    g_looksOther = &other;
    EventExecChara::setCharaFinder(&findLooksOther);
    // Hidden first, so that being shown afterwards can only come from the attach command.
    other.setVisible(false);
    // Slot 0 is not a slot of a character without effect records: placed and shown, not hung.
    run({0x73000043u, w(kLooksCharaId), 0, 9, 1, 2, 3, 0, 9000, 0, 100, 100, 100});
    EXPECT_TRUE(other.isShown());
    EXPECT_FLOAT_EQ(other.getPosition().getX(), 1.0f) << "the word itself: hundredths multiplied back by 100";
    // Angles are in hundredths of a degree: 9000 is 90 degrees, about 1.5708 radians.
    EXPECT_NEAR(other.getRotation().getY(), 1.5707964f, 1e-5f);
    EXPECT_TRUE(chara->getChildCharas().empty());
    // The detach command names the character to let go. Without a further word it hides that
    // character as well.
    run({0x73000094u, w(kLooksCharaId), 9});
    EXPECT_FALSE(other.isShown());
    // A character nobody finds: nothing happens.
    run({0x73000043u, w(kLooksCharaId), 0, 77, 1, 2, 3, 0, 0, 0, 100, 100, 100});
    // The finder is static and would outlive the local character, so it is removed before that
    // character goes out of scope.
    EventExecChara::setCharaFinder(nullptr);
    g_looksOther = nullptr;
}

TEST_F(CharaLooksTest, ColourCommandsSetTheColourAndItsShadow) {
    makeChara();
    // In this command 128 stands for full: 128 becomes 1.0 and 64 becomes 0.5. The fourth colour
    // word is the alpha.
    run({0x7300000fu, w(kLooksCharaId), 128, 64, 0, 0});
    EXPECT_FLOAT_EQ(chara->getColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(chara->getColor()[1], 0.5f);
    EXPECT_FALSE(chara->castsShadow()) << "alpha 0";
    EXPECT_FALSE(chara->m_castsLight) << "a figure without its shadow bounces no light";
    // An alpha of 0.01 is enough to bring back both the shadow and the bounced light; only an
    // alpha of zero takes them away.
    chara->setColor(Vector4(1.0f, 1.0f, 1.0f, 0.01f));
    EXPECT_TRUE(chara->castsShadow());
    EXPECT_TRUE(chara->m_castsLight);
    run({0x73000010u, w(kLooksCharaId), 128, 128, 128, 128, 100, 0});
    EXPECT_TRUE(chara->isColorFading());
}

// A taken item box fades out this way: its shadow stays while any colour is left and goes with the
// fade's last step.
TEST_F(CharaLooksTest, AFadeToNoAlphaKeepsTheShadowUntilItsLastStep) {
    makeChara();
    chara->m_loaded = true; // a model steps its colour fade once loaded
    chara->setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    chara->fadeColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f), 1.3f, 0);
    // At 60 frames a second the 1.3 s fade lasts 78 frames. After 77 of them the alpha is still
    // 1/78, about 0.013, so the shadow must not be gone yet.
    for (int frame = 0; frame < 77; ++frame) {
        chara->animate(1.0f / 60.0f);
        ASSERT_TRUE(chara->castsShadow()) << "frame " << frame << ", alpha " << chara->getColor()[3];
    }
    // Frame 78 would end the fade exactly. The extra frames make sure the end is passed even when
    // the summed frame times round a little short.
    for (int frame = 0; frame < 4; ++frame)
        chara->animate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(chara->getColor()[3], 0.0f);
    EXPECT_FALSE(chara->castsShadow());
}

TEST_F(CharaLooksTest, EffectStartsTurnWithTheCharacterOnlyForKindZero) {
    makeChara();
    chara->setRotation(Vector3(0.0f, 1.5707964f, 0.0f));
    // The effect command has 25 words. Word 3 is the kind and word 14 an angle in hundredths of a
    // degree, so 1000 is 10 degrees.
    std::vector<uint32_t> add(25, 0);
    add[0] = kLooksEffAdd;
    add[1] = w(kLooksCharaId);
    add[14] = w(1000);
    run(add);
    // run takes the words by value, so the same vector serves again with only the kind changed.
    add[3] = 1;
    run(add);
    run({0x7300002du, w(kLooksCharaId), 4});
    ASSERT_EQ(host.commands.size(), 3u);
    EXPECT_EQ(int32_t(host.commands[0][14]), 10000) << "10 degrees and the 90 of the yaw";
    EXPECT_EQ(int32_t(host.commands[1][14]), 1000) << "kind 1: unchanged";
    // The cursor handed over is 2 for all three commands: the word after the command code and the
    // character id.
    EXPECT_EQ(host.cursors, (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(host.commands[2][0], 0x7300002du);

    // Effect waits last while the manager says so.
    host.done = false;
    EventExecChara* exec = chara->getEventExec();
    // Pushed by hand and not through run, because the test looks at the queue between two
    // processing steps.
    exec->pushCommand(0.0f, EventCmdArgList({0x73000027u, w(kLooksCharaId), 4}));
    exec->processQueue(0.0f);
    EXPECT_FALSE(exec->getQueue()->isEmpty());
    host.done = true;
    // Nothing new is pushed. The waiting command asks the host again and leaves the queue once the
    // answer is yes.
    exec->processQueue(0.0f);
    EXPECT_TRUE(exec->getQueue()->isEmpty());
}

TEST_F(CharaLooksTest, SoundCommandsRoundThePitchDefaultTheVolumeAndTheDistances) {
    makeChara();
    // The pitch is cut toward zero to whole hundreds, held to -2..2 and divided by 12: 99 gives 0,
    // 100 gives 1/12 and 400 gives 2/12. A volume is in hundredths, and one of zero or below
    // becomes 1.0.
    const struct {
        int32_t pitch;
        int32_t volume;
        float expectedPitch;
        float expectedVolume;
    } cases[] = {
        {100, 50, 1.0f / 12.0f, 0.5f}, {-100, 0, -1.0f / 12.0f, 1.0f}, {99, -5, 0.0f, 1.0f},
        {400, 100, 2.0f / 12.0f, 1.0f}, {-400, 100, -2.0f / 12.0f, 1.0f},
    };
    for (const auto& c : cases)
        run({0x7300003du, w(kLooksCharaId), 7, 0, w(c.volume), 6400, w(c.pitch)});
    // Both distances are given as -1, which selects the defaults of 20000 and 1000 checked below.
    // The word 50 is the float parameter, 0.5.
    run({0x73000074u, w(kLooksCharaId), 8, 50, 100, w(-1), w(-1), 0});
    // One sound for each plain command and one for the placed command, so none is dropped or
    // played twice.
    ASSERT_EQ(looksSounds().size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(looksSounds()[i].pitch, cases[i].expectedPitch) << cases[i].pitch;
        EXPECT_FLOAT_EQ(looksSounds()[i].volume, cases[i].expectedVolume) << cases[i].volume;
        EXPECT_FALSE(looksSounds()[i].placed);
    }
    // A reference into the recorded list. It holds only as long as no further sound is recorded,
    // since a growing vector may move its elements.
    const Chara::SoundPlay& placed = looksSounds().back();
    EXPECT_TRUE(placed.placed);
    EXPECT_FLOAT_EQ(placed.maxDistance, 20000.0f);
    EXPECT_FLOAT_EQ(placed.minDistance, 1000.0f);
    // The float parameter (hundredths) reaches the placed request as it reaches the plain one.
    const Se3dRequest request = makeCharaPlacedSeRequest(placed);
    EXPECT_FLOAT_EQ(request.delay, 0.5f);
    EXPECT_FLOAT_EQ(request.distanceA, 20000.0f);
    EXPECT_FLOAT_EQ(request.distanceB, 1000.0f);
    // The fourth component is 1, which makes the position a point, so a translation applies to it.
    EXPECT_FLOAT_EQ(request.position.raw()[3], 1.0f);
    // A copy, so the parameter can be changed without touching the record.
    Chara::SoundPlay plain = looksSounds()[0];
    plain.param = 0.25f;
    EXPECT_FLOAT_EQ(makeCharaSeRequest(plain).delay, 0.25f);
    EXPECT_FLOAT_EQ(makeCharaSeRequest(plain).pan, plain.pan);
}

TEST_F(CharaLooksTest, ARandomVoiceDrawsOnlyWhenSomeIdIsValid) {
    makeChara();
    // The seed is set twice. The first draw is remembered, and after reseeding the next draw
    // equals it only if the command took no number in between.
    std::srand(17);
    const int expected = std::rand();
    std::srand(17);
    // Five voice ids and then the channel. All five are negative, so there is nothing to choose
    // from.
    run({0x7300007fu, w(kLooksCharaId), w(-1), w(-2), w(-1), w(-7), w(-1), 2});
    EXPECT_TRUE(looksSounds().empty());
    EXPECT_EQ(std::rand(), expected) << "no number was drawn";

    run({0x7300007fu, w(kLooksCharaId), w(-1), 300, w(-1), 301, w(-1), 2});
    ASSERT_EQ(looksSounds().size(), 1u);
    EXPECT_EQ(looksSounds()[0].kind, Chara::SoundKind::Voice);
    // Both valid ids are accepted, because the sequence rand gives for a seed depends on the C
    // library.
    EXPECT_TRUE(looksSounds()[0].id == 300 || looksSounds()[0].id == 301);
    EXPECT_EQ(looksSounds()[0].channel, 2);
}

TEST_F(CharaLooksTest, FaceChannelsTakeTheirSequencesAndTheClearingValues) {
    makeChara();
    run({0x730000a7u, w(kLooksCharaId), 3, 4, 5, 6});
    const ambrix::FacialPlayer& face = chara->getFacialPlayer();
    // The motion layer of each channel plays what the channel was asked for, in the order a, b,
    // c, d to channels 0, 3, 1, 2.
    const ambrix::MotionController& motion = chara->m_motion;
    EXPECT_EQ(motion.layerState(0).id, 3);
    EXPECT_EQ(motion.layerState(3).id, 4);
    EXPECT_EQ(motion.layerState(1).id, 5);
    EXPECT_EQ(motion.layerState(2).id, 6);
    // Each channel has its own clearing value. Through the same a, b, c, d order, channels 0 and 3
    // get 15, channel 1 gets 7 and channel 2 gets 14, and each layer falls back to -1, no
    // sequence.
    run({0x730000a7u, w(kLooksCharaId), 15, 15, 7, 14});
    for (int32_t channel : {0, 1, 2, 3})
        EXPECT_EQ(motion.layerState(channel).id, -1) << channel;

    // The last word is the loop flag. The sequence goes to channel 0, and its player and its
    // motion layer must agree that it does not loop.
    run({0x7300005au, w(kLooksCharaId), 9, 0});
    EXPECT_FALSE(FrameworkProbe::channelLoop(face, 0));
    EXPECT_EQ(motion.layerState(0).id, 9);
    EXPECT_FALSE(motion.layerState(0).loop) << "a single play";
    // Here the three words go to channels 0, 1 and 2 in plain order, unlike the four-word command
    // above. Channel 0 loops again after its single play.
    run({0x73000057u, w(kLooksCharaId), 1, 2, 3});
    EXPECT_EQ(motion.layerState(0).id, 1);
    EXPECT_TRUE(motion.layerState(0).loop);
    EXPECT_EQ(motion.layerState(1).id, 2);
    EXPECT_EQ(motion.layerState(2).id, 3);
    // The speed is in hundredths, so 50 is half speed.
    run({0x73000059u, w(kLooksCharaId), 50});
    EXPECT_FLOAT_EQ(motion.layerState(2).speed, 0.5f);
}

TEST_F(CharaLooksTest, BlinkingStopsAndStartsAgainWithFreshTimers) {
    makeChara();
    const ambrix::FaceState& face = chara->m_motion.faceState();
    // Blinking is switched on first, so that the stop command has something to stop.
    chara->m_motion.setBlinkStopped(false);
    ASSERT_EQ(face.enabled, 1);
    run({0x73000097u, w(kLooksCharaId), 1});
    EXPECT_EQ(face.enabled, 0);
    EXPECT_EQ(face.blinkTimer, -1.0f);
    run({0x73000097u, w(kLooksCharaId)}); // the default flag starts it again
    EXPECT_EQ(face.enabled, 1);
    // The new wait before a blink is checked only as a range, 2 to 4, since its value is not
    // fixed.
    EXPECT_GE(face.blinkTimer, 2.0f);
    EXPECT_LE(face.blinkTimer, 4.0f);
}

TEST_F(CharaLooksTest, AFollowerTakesTheGivenColourWithItsAlphaHeldTo255) {
    makeChara();
    Chara other(9, 0);
    g_looksOther = &other;
    EventExecChara::setCharaFinder(&findLooksOther);
    const struct {
        int32_t alpha;
        float expected;
    } cases[] = {{300, 1.0f}, {255, 1.0f}, {51, 0.2f}, {0, 0.0f}, {-1, 0.0f}};
    for (const auto& c : cases) {
        // The third transform is given a scale and a rotation before each case. Finding 1 and 0
        // afterwards proves that the command reset it.
        other.m_transforms[2].scale = Vector3(2.0f, 2.0f, 2.0f);
        other.m_transforms[2].rotation = Vector3(0.5f, 0.0f, 0.0f);
        // Slot 0 does not exist on this character: the follower is still prepared.
        // Colour words 0..255 read in hundredths: 255 is full, 51 a fifth.
        run({0x7300005fu, w(kLooksCharaId), 0, 9, 10, 0, 0, 0, 0, 0, 0, 100, 100, 100, 255, 51, 0,
             w(c.alpha)});
        EXPECT_FLOAT_EQ(other.getColor()[0], 1.0f) << c.alpha;
        EXPECT_NEAR(other.getColor()[1], 0.2f, 1e-6f) << c.alpha;
        // The alpha is held to 0..255 and divided by 255: 300 gives 1.0, 51 gives 0.2 and -1 gives
        // 0.0.
        EXPECT_FLOAT_EQ(other.getColor()[3], c.expected) << c.alpha;
        EXPECT_EQ(other.m_transforms[2].scale.getX(), 1.0f);
        EXPECT_EQ(other.m_transforms[2].rotation.getX(), 0.0f);
    }
    // A zero colour leaves the colour as it is.
    other.setColor(Vector4(0.25f, 0.25f, 0.25f, 0.75f));
    // The three colour words are zero, which means that no colour is given. The alpha word 255 is
    // then ignored too, and 0.75 stays.
    run({0x7300005fu, w(kLooksCharaId), 0, 9, 10, 0, 0, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0, 255});
    EXPECT_FLOAT_EQ(other.getColor()[3], 0.75f);
    EventExecChara::setCharaFinder(nullptr);
    g_looksOther = nullptr;
}

TEST_F(CharaLooksTest, NodeTransformMovesStartWhereTheNodeIsAndResetsDropTheEntries) {
    makeChara();
    NodeTransformOverrides& overrides = chara->getNodeTransforms();
    // Position words in hundredths of model units, at once.
    run({0x73000083u, w(kLooksCharaId), 3, 100, 0, 0});
    EXPECT_FLOAT_EQ(overrides.getTranslation(3).getX(), 100.0f);
    // The default curve runs linearly from where the node is.
    run({0x73000083u, w(kLooksCharaId), 3, 300, 0, 0, w(-1), 100});
    // The move runs from 100 to 300 in one second, the time word being in hundredths, so half a
    // second reaches 200.
    chara->update(0.5f);
    EXPECT_NEAR(overrides.getTranslation(3).getX(), 200.0f, 1e-3f);
    // The total is now 1.1 s. The move stops at its target of 300 and does not run past it.
    chara->update(0.6f);
    EXPECT_FLOAT_EQ(overrides.getTranslation(3).getX(), 300.0f);
    EXPECT_TRUE(overrides.isAnimating()) << "the update that arrives still plays";
    chara->update(0.1f);
    EXPECT_FALSE(overrides.isAnimating());
    EXPECT_FLOAT_EQ(overrides.getTranslation(3).getX(), 300.0f);

    // Scale starts at 1 on a node without an entry; rotations come in radians and are kept in
    // degrees.
    EXPECT_FLOAT_EQ(overrides.getScale(4).getY(), 1.0f);
    // The time word 200 is two seconds. Going from the default scale 1 to 3, the node has scale 2
    // after one second.
    run({0x73000085u, w(kLooksCharaId), 4, 300, 300, 300, 0, 200});
    chara->update(1.0f);
    EXPECT_NEAR(overrides.getScale(4).getY(), 2.0f, 1e-3f);
    run({0x73000084u, w(kLooksCharaId), 4, 0, 150, 0});
    // The word 150 is 1.5 radians, stored as about 85.9 degrees.
    EXPECT_NEAR(overrides.getRotation(4).getY(), 1.5f / NodeTransformOverrides::kDegToRad, 1e-3f);
    // The rotation came without a time and applied at once. What still runs is the scale move, one
    // second into its two.
    EXPECT_TRUE(overrides.isAnimating()) << "the scale move runs on";

    run({0x73000086u, w(kLooksCharaId), 4});
    EXPECT_EQ(overrides.findOverride(4), nullptr);
    EXPECT_FALSE(overrides.isAnimating()) << "its move goes with it";
    // The reset names node 4 only, so the entry of node 3 must survive it.
    ASSERT_NE(overrides.findOverride(3), nullptr);
    run({0x73000083u, w(kLooksCharaId), w(-1), 100, 0, 0}); // no node: nothing
    // Without a node word the command drops every entry.
    run({0x73000087u, w(kLooksCharaId)});
    EXPECT_TRUE(overrides.empty());
}

// Characters of in-memory models for the commands that reach the model.
class CharaLooksModelTest : public CharaModelTest {
protected:
    // The finder and the reload switch are static. They are put back here even when a test stops
    // early at a failed ASSERT, so nothing leaks into the next test.
    void TearDown() override {
        EventExecChara::setCharaFinder(nullptr);
        EventExecChara::setWeaponReloadEnabled(false);
        CharaModelTest::TearDown();
    }
    static uint32_t w(int32_t value) { return uint32_t(value); }
    static void run(Chara* chara, std::vector<uint32_t> words) {
        // The executors are made on the first command only, so the later commands of a test meet
        // the same queue and state.
        if (chara->getEventExec() == nullptr)
            chara->createEventExecs();
        EventExecChara* exec = chara->getEventExec();
        exec->pushCommand(0.0f, EventCmdArgList(std::move(words)));
        exec->processQueue(0.0f);
    }
};

// A part's binder is made when the model is built; a registered character released and built
// again for its next user (the model stays loaded, so nothing binds it anew) keeps it.
TEST_F(CharaLooksModelTest, AReleasedCharacterKeepsThePartBindersOfItsModel) {
    // The character is put together by hand and not by buildOnModel, because its mesh group has to
    // be listed before the build looks for the part's nodes.
    auto chara = std::make_unique<LooksTestChara>(1, 0);
    chara->addMesh("m_P_Hat.x");
    // The node name is what partNodeName gives for "P_Hat" and 2. It is the one node of that part
    // in the model, so group 0 gets a single binder.
    vxgl::CModelData* model = vxgl::CModelData::create(namedNodeModel({"H_2_RFN_Hat"}));
    chara->m_request.model[0] = ambrix::registerResource("binders.g1m", model, 0);
    chara->build(nullptr);
    ASSERT_EQ(chara->getAttachGroup(0).size(), 1u);
    const int32_t node = chara->getAttachGroup(0)[0].trackIndex;
    EXPECT_GT(node, 0);
    // Two rounds of release and build, to show that the binder is neither lost nor added a second
    // time.
    for (int use = 0; use < 2; ++use) {
        chara->releaseAll();
        chara->build(nullptr);
        ASSERT_EQ(chara->getAttachGroup(0).size(), 1u) << "use " << use;
        EXPECT_EQ(chara->getAttachGroup(0)[0].trackIndex, node);
    }
    // Released model data takes its binders along: the build that loads it again binds anew.
    chara->releaseResources();
    EXPECT_TRUE(chara->getAttachGroup(0).empty());
}

// A frame as the game runs it: the character animates, then its model's matrices are evaluated
// for drawing.
void frame(Chara* chara) {
    chara->update(1.0f / 30.0f);
    chara->updateIfActive();
}

TEST_F(CharaLooksModelTest, NodeTransformsMultiplyAfterTheNodesMatrixWithoutAddingUp) {
    // A finger hangs under the hand, one unit up.
    vxgl::S_MODEL_DATA_DESC desc = namedNodeModel({"B_Hand", "B_Finger"});
    // The parent is a node index, not an id. Index 0 is the root, 1 the hand and 2 the finger.
    desc.nodes[2].parent = 1;
    desc.nodes[2].bind.translation = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    Chara* chara = buildOnModel(kLooksCharaId, 0, desc);
    ambrix::AXClothModelObject* object = chara->getCurrentModelObject();
    ASSERT_NE(object, nullptr);
    // One frame without overrides gives the matrices that the later frames are compared with. They
    // are copied because getNodeMatrix points at live data.
    frame(chara);
    const Matrix4 plainFinger = *object->getNodeMatrix(2);
    ASSERT_NE(object->getNodeMatrix(1), nullptr);
    const Matrix4 plainRoot = *object->getNodeMatrix(0);
    const Matrix4 plainHand = *object->getNodeMatrix(1);
    const vxgl::S_POSE_BONE bind = object->getBindPose()[1];
    run(chara, {0x73000083u, w(kLooksCharaId), 1, 100, 200, 300});
    run(chara, {0x73000085u, w(kLooksCharaId), 1, 200, 100, 100});
    // An entry for a node the model lacks changes nothing.
    run(chara, {0x73000083u, w(kLooksCharaId), 50, 100, 0, 0});
    NodeTransformOverrides::Override override;
    override.translation = Vector3(100.0f, 200.0f, 300.0f);
    override.scale = Vector3(2.0f, 1.0f, 1.0f);
    ASSERT_FLOAT_EQ(chara->getNodeTransforms().getScale(1)[0], 2.0f);
    Matrix4 expected;
    // The override is the right-hand factor, the same order the model must use. Swapping the two
    // would turn and scale the offset differently.
    Matrix4::multiply(&expected, plainHand, NodeTransformOverrides::overrideMatrix(override));
    // Three frames, because an override multiplied onto its own result would match on the first
    // frame and drift from the second on.
    for (int n = 0; n < 3; ++n) {
        frame(chara);
        // The override acts on the node's matrix after its own transform, once per frame.
        const Matrix4& hand = *object->getNodeMatrix(1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(hand.at(r, c), expected.at(r, c), 1e-4f) << n << " " << r << "," << c;
        EXPECT_EQ(object->getNodeMatrix(0)->row(3), plainRoot.row(3)) << "other nodes keep theirs";
        EXPECT_EQ(object->getNodeMatrix(2)->row(3), plainFinger.row(3)) << "the node's children keep theirs";
        EXPECT_EQ(object->getNodeMatrix(2)->row(0), plainFinger.row(0));
        // The stored pose must stay untouched. An override written into it would be applied again
        // on the next frame.
        EXPECT_FLOAT_EQ(object->getPose()[1].translation[0], bind.translation[0]) << "the pose is the motion's";
    }
    run(chara, {0x73000087u, w(kLooksCharaId)});
    frame(chara);
    EXPECT_EQ(object->getNodeMatrix(1)->row(3), plainHand.row(3));
    EXPECT_EQ(object->getNodeMatrix(1)->row(0), plainHand.row(0));
}

TEST_F(CharaLooksModelTest, ClothCommandsClearAndPauseTheModelsClothSet) {
    clothtest::ClothModelBuilder records;
    records.addCloth(0, 2);
    Chara* chara = buildOnModel(kLooksCharaId, 0, namedNodeModel({}),
                                [&](vxgl::CModelData* model) { records.install(model); });
    vxgl::ClothObjectSet* set = chara->getCurrentModelObject()->getClothObjectSet();
    ASSERT_NE(set, nullptr);
    vxgl::CClothBaseObject* cloth = set->getObject(0, 0);
    ASSERT_NE(cloth, nullptr);
    cloth->stepFrame(0.02f, nullptr); // the first reset
    cloth->stepFrame(0.02f, nullptr); // an ordinary step: the root is no longer just captured
    // The flag must be clear before the command runs, or finding it set afterwards would prove
    // nothing.
    ASSERT_EQ(cloth->getFlags() & vxgl::CClothBaseObject::kRootCaptured, 0u);
    run(chara, {0x73000077u, w(kLooksCharaId)});
    EXPECT_NE(cloth->getFlags() & vxgl::CClothBaseObject::kRootCaptured, 0u) << "the motion state was dropped";

    // The last word 0 pauses the cloth. The character also remembers this in m_clothOff.
    run(chara, {0x73000078u, w(kLooksCharaId), 0});
    EXPECT_FALSE(cloth->isActive());
    EXPECT_TRUE(chara->m_clothOff);
    // A reset and a root restart are both left pending, so the next physics step shows which of
    // them paused cloth still takes. The root is followed, and the cloth does not become ready to
    // step.
    cloth->requestReset();
    cloth->restartRoot();
    chara->update(1.0f / 30.0f);
    chara->updatePhysics(nullptr);
    EXPECT_FALSE(cloth->isReadyToStep()) << "paused cloth does not simulate";
    EXPECT_EQ(cloth->getFlags() & vxgl::CClothBaseObject::kRootCaptured, 0u) << "but it still follows its root";
    run(chara, {0x73000078u, w(kLooksCharaId)}); // the default flag runs it
    EXPECT_TRUE(cloth->isActive());
    chara->update(1.0f / 30.0f);
    chara->updatePhysics(nullptr);
    EXPECT_TRUE(cloth->isReadyToStep());
}

// A root (id 1) and a bone above it (id 2), both in the palette.
vxgl::S_MODEL_DATA_DESC swingBoneModel() {
    vxgl::S_MODEL_DATA_DESC desc;
    vxgl::S_MODEL_NODE root;
    root.id = 1;
    vxgl::S_MODEL_NODE tip;
    tip.id = 2;
    // The parent is the index of the root in the node list, while the swing record finds its bone
    // by id.
    tip.parent = 0;
    tip.bind.translation = Vector4(0.0f, 10.0f, 0.0f, 1.0f);
    desc.nodes = {root, tip};
    vxgl::S_MODEL_GROUP group;
    group.nodeCount = 2;
    group.paletteEntryCount = 2;
    group.meshes = {{0, {0}}};
    desc.groups = {group};
    // The palette lists node indices 0 and 1 in order, so palette entry i belongs to node i in the
    // comparisons below.
    desc.paletteSets = {{0, 1}};
    return desc;
}

// A tip swing on bone id 2 that gravity bends.
vxgl::SwingSet* tipSwing(vxgl::CModelObject* object) {
    modelfile::SwingFile file;
    vxgl::S_SWING_RECORD record = modelfile::swingRecord(1, 2, 4);
    record.stiffness = 10;
    record.gravity = -20;
    record.tipLength = 5.0f;
    file.records = {record};
    const std::vector<uint8_t> bytes = modelfile::writeSwingFile(file);
    // The stream reads from the byte vector, which must therefore live until the resource has been
    // created.
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    ambrix::AXResourceSwg* resource = ambrix::createResourceSwg(&stream, bytes.size(), nullptr);
    // Null is returned both when the bytes do not load and when no controller is made. The caller
    // asserts on it.
    vxgl::SwingSet* set = resource != nullptr ? resource->createController(object) : nullptr;
    // The resource reference is given up once the set exists. The set is what the test goes on
    // using.
    if (resource != nullptr)
        resource->release();
    return set;
}

// Palette entry i (three float4 rows) of a model object.
std::vector<float> paletteEntry(const vxgl::CModelObject* object, uint32_t i) {
    // Three rows of four floats make 12 floats an entry, so entry 1 starts at float 12.
    const auto* floats = reinterpret_cast<const float*>(object->palette) + size_t(i) * 12;
    return std::vector<float>(floats, floats + 12);
}

TEST_F(CharaLooksModelTest, WhatTheSwingStepMovesReachesTheSkinningPaletteAndOutlivesTheDrawingsUpdate) {
    // Two characters on the same model play the same frames; only the first has a swing set.
    Chara* swung = buildOnModel(kLooksCharaId, 0, swingBoneModel());
    Chara* still = buildOnModel(kLooksCharaId + 1, 0, swingBoneModel());
    vxgl::CModelObject* object = swung->getCurrentModelObject();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->palette, nullptr);
    swung->m_swing = tipSwing(object);
    ASSERT_NE(swung->m_swing, nullptr);
    for (Chara* chara : {swung, still})
        chara->setPosition(Vector3(100.0f, 0.0f, 0.0f));
    // Hides the free function frame within this test. This version also runs the physics step,
    // between the animation and the drawing's update.
    const auto frame = [&](Chara* chara) {
        chara->animateIfActive(1.0f / 30.0f);
        chara->updatePhysics(nullptr);
        chara->updateIfActive(); // the drawing's update: the pose evaluated again, the palette built
    };
    for (int i = 0; i < 10; ++i) {
        frame(swung);
        frame(still);
    }
    EXPECT_EQ(object->getSimulatedBoneCount(), 1u);
    // Exact equality is meant: both characters do the same arithmetic on the root, so even the
    // last bit must agree.
    EXPECT_EQ(paletteEntry(object, 0), paletteEntry(still->getCurrentModelObject(), 0)) << "the root is posed";
    EXPECT_NE(paletteEntry(object, 1), paletteEntry(still->getCurrentModelObject(), 1))
        << "the swing bone is drawn where the step left it, not where its pose puts it";
    const Matrix4 swungTip = *object->getNodeMatrix(1);
    // Row 1 is the bone's own up axis. Its x and z parts are near zero while the bone stands
    // straight, so their size measures the lean.
    EXPECT_GT(std::fabs(swungTip.at(1, 0)) + std::fabs(swungTip.at(1, 2)), 0.01f) << "gravity bent the tip";

    // A move after the step: the drawing's update carries the swung bone along with its parent.
    swung->setPosition(Vector3(150.0f, 0.0f, 0.0f));
    // No updatePhysics here. The swung bone has to follow its parent through the drawing's update
    // alone.
    swung->animateIfActive(1.0f / 30.0f);
    swung->updateIfActive();
    const Matrix4 moved = *object->getNodeMatrix(1);
    // The character moved from x 100 to 150, so the bone moves by 50 while its rotation, checked
    // below, stays as the step left it.
    EXPECT_NEAR(moved.at(3, 0), swungTip.at(3, 0) + 50.0f, 1e-3f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(moved.at(row, col), swungTip.at(row, col), 1e-5f) << row << col;

    // With secondary motion off nothing steps: the next frame draws the pose again.
    swung->m_secondaryMotionOff = true;
    // Back to the place of the other character, which never moved, so the two palettes can be
    // compared again.
    swung->setPosition(Vector3(100.0f, 0.0f, 0.0f));
    frame(swung);
    frame(still);
    EXPECT_EQ(object->getSimulatedBoneCount(), 0u);
    EXPECT_EQ(paletteEntry(object, 1), paletteEntry(still->getCurrentModelObject(), 1));
}

TEST_F(CharaLooksModelTest, ABuiltCharacterRegistersItsClothListByNumberUntilItsRelease) {
    // The registry must exist before the character is built, since the build is what registers the
    // cloth.
    SkinClothExtensionCore* registry = SkinClothExtensionCore::createInstance();
    ASSERT_NE(registry, nullptr);
    clothtest::ClothModelBuilder records;
    records.addCloth(0, 2);
    records.addCloth(0, 3);
    records.addPonytail(0, {1, 2});  // another list: not a cloth object of the registry
    Chara* chara = buildOnModel(kLooksCharaId, 0, namedNodeModel({"B_Tail1", "B_Tail2"}),
                                [&](vxgl::CModelData* model) { records.install(model); });
    const vxgl::ClothObjectSet* set = chara->getCurrentModelObject()->getClothObjectSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->getCount(vxgl::kClothKindCloth), 2u);
    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself goes on. It still
    // keeps the loop from indexing past a short list.
    const auto expectEntries = [&](const char* when) {
        const std::vector<SkinClothExtensionCore::Registration>& entries = registry->getRegistry();
        ASSERT_EQ(entries.size(), 2u) << when;
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(entries[size_t(i)].cloth, set->getObject(vxgl::kClothKindCloth, uint32_t(i))) << when;
            EXPECT_EQ(entries[size_t(i)].character, chara) << when;
            EXPECT_EQ(entries[size_t(i)].clothNumber, i) << when;
        }
    };
    expectEntries("first build");
    chara->build(nullptr);  // a reused character builds again: its entries are not doubled
    expectEntries("second build");

    chara->releaseAll();
    EXPECT_TRUE(registry->getRegistry().empty());
    // The instance is global, so it is released here and the next test starts without one.
    SkinClothExtensionCore::releaseInstance();
}

TEST_F(CharaLooksModelTest, FollowCommandsSetAndClearTheFollowersTargetOnASlotsNode) {
    CharaTableSet set;
    // Three character rows, so that ids 1 and 2, the holder and the follower, both exist in the
    // table.
    for (int32_t id = 0; id < 3; ++id)
        set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    set[CHARA_EFFECT]
        .row()
        .set("CharaTag", CharaDataTable::getCharaIdName(1))
        .set("Node", "B_Hand")
        .set("Number", 4);
    load(set);
    Chara* holder = buildOnModel(1, 0, namedNodeModel({"B_Hand"}));
    // Completing the setup turns the effect row into a slot. It becomes slot 0, the index the
    // follow command uses, whatever the row's Number is.
    holder->completeSetup();
    ASSERT_EQ(holder->getEffectSlots().size(), 1u);
    Chara* follower = buildOnModel(2, 0, namedNodeModel({}));
    follower->completeSetup();
    EXPECT_EQ(follower->getFollowNode(), nullptr) << "no follow node without character data";
    // Character data makes one (any resource stands for the ".bin" file here).
    follower->m_binary = follower->getCurrentModelObject()->getModelData();
    follower->createFollowNode();
    CharaFollowNode* follow = follower->getFollowNode();
    ASSERT_NE(follow, nullptr);

    // Static, so that the lambda below can use it without a capture. Only a lambda without
    // captures converts to a plain function pointer.
    static Chara* s_follower = nullptr;
    s_follower = follower;
    EventExecChara::setCharaFinder([](int32_t id) { return id == 2 ? s_follower : nullptr; });
    // Spacing 500 (0.05 s), translation (1, 2, 3) words multiplied back by 100, 90 degrees, scale 1.5.
    run(holder,
        {0x7300005fu, w(1), 0, 2, 500, 1, 2, 3, 0, 9000, 0, 150, 150, 150, 0, 0, 0, w(-1), w(-1), w(-1)});
    // The target is the node object of the holder's slot, so the follower trails the hand and not
    // the character's origin.
    EXPECT_EQ(follow->getTarget(), holder->getEffectSlots()[0]->getNode());
    EXPECT_FLOAT_EQ(follow->getSpacing(), 0.05f);
    EXPECT_FALSE(follow->getHistory().empty()) << "the target's matrix is the first sample";

    run(holder, {0x73000065u, w(1), 2});
    EXPECT_EQ(follow->getTarget(), nullptr);
    // A slot the holder does not have sets nothing.
    run(holder, {0x7300005fu, w(1), 3, 2});
    EXPECT_EQ(follow->getTarget(), nullptr);
    // The field was only borrowing the model data, so it is cleared before the release.
    follower->m_binary = nullptr;
    follower->releaseAll();
    EXPECT_EQ(follower->getFollowNode(), nullptr) << "the release frees it";
}

TEST_F(CharaLooksModelTest, WeaponReloadRebuildsOnlyWhileItsSwitchIsOn) {
    CharaTableSet set;
    for (int32_t id = 0; id < 3; ++id)
        set.chara("", baseTag(0));
    set.base("Pc00", "pc", "pc_MODEL");
    // The row makes character 2 the weapon of character 1, hung on the node "B_Hand".
    set[WEAPON]
        .row()
        .set("equipChara", CharaDataTable::getCharaIdName(1))
        .set("weaponChara", CharaDataTable::getCharaIdName(2))
        .set("attach", "B_Hand");
    load(set);
    ambrix::RenderManager renderer;
    Chara* equipped = buildOnModel(1, 0, namedNodeModel({"B_Hand"}));
    equipped->addToRenderer(&renderer);
    // With the switch off the command runs but makes no weapon, although the table has one for
    // this character.
    run(equipped, {0x73000095u, w(1), 0});
    EXPECT_TRUE(equipped->getWeaponCharas().empty());
    EventExecChara::setWeaponReloadEnabled(true);
    run(equipped, {0x73000095u, w(1), 0});
    ASSERT_EQ(equipped->getWeaponCharas().size(), 1u);
    Chara* weapon = equipped->getWeaponChara();
    EXPECT_EQ(weapon->getCharaId(), 2);
    // The renderer is a local that ends with the test, while the fixture is torn down only later.
    // Both characters are taken out before it goes, the weapon included.
    equipped->removeFromRenderer(&renderer);
    weapon->removeFromRenderer(&renderer);
}

} // namespace
