// Layout handles and the layout system: loading by name, animators found by name, draw lists,
// release; and the pane text setters with their inline tags.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"
#include "framework/FrameworkProbe.h"

using ambrix::AXLayout;
using ambrix::AXLayoutSystem;

namespace {

// Fixture with one cached layout for the handle tests. The handles are locals of the test bodies,
// so they are destroyed before TearDown destroys the system, except where a test does so itself.
class LayoutHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        layoutfile::LayoutDescription definition;
        definition.panes = {{"Root_t", 0, false}, {"Txt_t", 2, false}};
        // The two tags differ on purpose. Tag_t_in names a pane and so gets a pane group of its
        // own name, while Tag_t_out names none and gets no group. Both run from frame 0 to frame
        // 3.
        definition.animationTags = {{"Tag_t_in", 0, 3, {"Txt_t"}}, {"Tag_t_out", 0, 3, {}}};
        layoutfile::cacheLayoutDescription("00_handle_test", definition);
    }
    void TearDown() override { AXLayoutSystem::destroyInstance(); }
};

} // namespace

TEST_F(LayoutHandleTest, NewOrUnknownHandleIsNotReadyAndDoesNothing) {
    AXLayout handle;
    EXPECT_FALSE(handle.isReady());
    EXPECT_FALSE(handle.draw());
    // An unknown name leaves the handle as it was when new: searches and creations answer null
    // instead of failing.
    handle.load("00_missing");
    EXPECT_FALSE(handle.isReady());
    EXPECT_EQ(handle.findPane("Txt_t"), nullptr);
    EXPECT_EQ(handle.createAnimator("Tag_t_in"), nullptr);
    handle.load3D("00_missing");
    EXPECT_EQ(handle.getDrawList(), 3);
}

TEST_F(LayoutHandleTest, AnimatorsAreFoundOnlyOnceCreated) {
    AXLayout handle;
    handle.load("00_handle_test");
    ASSERT_TRUE(handle.isReady());
    EXPECT_EQ(handle.findAnimator("Tag_t_in"), nullptr);
    vxgl::scl::CAnimatorBase* in = handle.createAnimator("Tag_t_in");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(handle.findAnimator("Tag_t_in"), in);
    // Tag_t_out exists in the layout, but no animator was created from it, so the lookup answers
    // null and does not create one on demand.
    EXPECT_EQ(handle.getAnimator("Tag_t_out"), nullptr);
    in->play(0, true);
    // Four steps of a sixtieth of a second, one more than the three frames between 0 and 3, so
    // that the animator has passed its end.
    for (int i = 0; i < 4; ++i)
        handle.update(1.0f / 60.0f);
    EXPECT_TRUE(in->isFinished());
}

TEST_F(LayoutHandleTest, DescriptionsBuildPaneTreesGroupsAndSections) {
    AXLayout handle;
    handle.load("00_handle_test");
    vxgl::scl::CLayout* layout = handle.getLayout();
    ASSERT_NE(layout, nullptr);
    vxgl::scl::CPaneBase* root = handle.getPane(0);
    vxgl::scl::CPaneBase* text = handle.findPane("Txt_t");
    ASSERT_NE(text, nullptr);
    // The description gives Txt_t no parent, so it hangs under the first pane.
    EXPECT_EQ(text->getParent(), root);
    EXPECT_EQ(text->getLayout(), layout);
    EXPECT_EQ(layout->getAnimationSectionCount(), 2u);
    vxgl::scl::CPaneGroup* group = layout->findPaneGroup("Tag_t_in");
    ASSERT_NE(group, nullptr) << "an animation that names panes drives them through a group";
    EXPECT_EQ(group->findPane("Txt_t"), text);
    EXPECT_EQ(layout->findPaneGroup("Tag_t_out"), nullptr);
    // Hidden first, so that its being visible afterwards can only come from showAnimatorPanes,
    // which reaches the pane through the group of the animator.
    text->setVisible(false);
    vxgl::scl::showAnimatorPanes(handle.createAnimator("Tag_t_in"));
    EXPECT_TRUE(text->isVisible());
    // The handle's update places the panes: a moved pane's world position follows.
    vxgl::scl::S_FLOAT_VECTOR4 moved;
    moved.x = 12.0f;
    text->setPosition(moved);
    // A time step of zero still places the panes. Element (3, 0) of the matrix holds the x
    // translation, which is 12 because the root itself was not moved.
    handle.update(0.0f);
    EXPECT_FLOAT_EQ(text->getWorldMatrix()->at(3, 0), 12.0f);
}

TEST_F(LayoutHandleTest, DisabledHandleNeitherUpdatesNorDraws) {
    AXLayout handle;
    handle.load("00_handle_test");
    vxgl::scl::CAnimatorBase* in = handle.createAnimator("Tag_t_in");
    in->play(0, true);
    // The animator is already playing when the handle is disabled. A full second would carry it
    // far past its end, so a current frame of 0 shows that the update did not reach it.
    handle.setEnabled(false);
    handle.update(1.0f);
    EXPECT_FALSE(handle.draw());
    EXPECT_FLOAT_EQ(in->getCurrentFrame(), 0.0f);
}

TEST_F(LayoutHandleTest, DrawListsAreRenderedOnceAndReleaseLeavesThem) {
    AXLayoutSystem* system = AXLayoutSystem::getInstance();
    // Before initialize the system neither renders nor gives layouts back.
    AXLayout early;
    early.load("00_handle_test");
    EXPECT_TRUE(early.draw());
    system->render(0);
    EXPECT_EQ(early.getDrawCount(), 0u);
    // A render before initialize leaves the queue as it is. The handle queued here is therefore
    // drawn by the first render after initialize without another call to draw.
    EXPECT_EQ(FrameworkProbe::drawListSize(*system, 0), 1u);
    system->initialize(nullptr, "", nullptr, nullptr);
    system->render(0);
    EXPECT_EQ(early.getDrawCount(), 1u);
    AXLayout shown;
    AXLayout dropped;
    shown.load("00_handle_test");
    dropped.load("00_handle_test");
    EXPECT_TRUE(shown.draw());
    dropped.setDrawList(2);
    EXPECT_TRUE(dropped.draw());
    // Releasing takes the handle out of the queue of list 2, so render will not meet a handle
    // without a layout. The second release finds nothing left to give back, so one layout is
    // pending and not two.
    dropped.release();
    dropped.release();
    EXPECT_EQ(FrameworkProbe::drawListSize(*system, 2), 0u);
    EXPECT_EQ(system->getPendingReleaseCount(), 1u);
    system->render(0);
    EXPECT_EQ(shown.getDrawCount(), 1u);
    EXPECT_EQ(FrameworkProbe::drawListSize(*system, 0), 0u);
    // Each draw call is good for one render. The queue is empty by now, so the count of shown
    // stays at 1.
    system->render(0);
    EXPECT_EQ(shown.getDrawCount(), 1u);
    system->update(0.0f);
    EXPECT_EQ(system->getPendingReleaseCount(), 0u);
    EXPECT_EQ(dropped.getLayout(), nullptr);
}

// convertTextTags rewrites the tags in separate passes over the whole text, while countTagOverhead
// adds up a fixed amount per tag found in the original text: 4 for CR, 3 for RG, 6 for CL or CLNR
// and 5 for IM. The fourth mixed case gives 4 + 3 + 6 + 5 = 18.
TEST(PaneText, TagsAreRewrittenPassByPassAndTheirOverheadCounted) {
    // The order of the passes matters. In <CL<CLNR>> the inner tag goes first, giving <CL^02>;
    // then the colour pass takes ^0 as the two code characters and drops the 2, leaving ^01~^0~>.
    // If the colour pass ran first, <CLNR> would be read as a colour with the code NR. Image
    // numbers 00, 03 and 30 are rewritten, while 31 and a single digit stay as they are.
    struct Case {
        const char* in;
        const char* out;
        int32_t overhead;
    } cases[] = {
        {"A<CR>B", "A\nB", 4},
        {"<RG>", "R", 3},
        {"<CL12>red<CLNR>", "^01~12~red^02", 12},
        {"<IM03><IM03><IM31>", "^B1~03~^B1~03~<IM31>", 10},
        {"<IM30><IM00>", "^B1~30~^B1~00~", 10},
        {"<CR><RG><CL01><IM00>", "\nR^01~01~^B1~00~", 18},
        // Each scan starts again at the beginning: a replacement that completes a tag of the same
        // pass is rewritten too.
        {"<<RG>G>", "R", 3},
        {"<CL<CLNR>>", "^01~^0~>", 12},
        // The character after the two code characters is dropped whatever it is.
        {"<CL12x", "^01~12~", 6},
        {"<IM3>", "<IM3>", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        std::string out;
        ambrix::convertTextTags(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(ambrix::countTagOverhead(c.in), c.overhead) << c.in;
    }
    EXPECT_EQ(ambrix::getLayoutUnitScale(), 0.5f);
}

// Exactly sized heap copies, so that a read past the terminator shows under AddressSanitizer.
TEST(PaneText, Utf8DecodingStopsAtTheTerminatorOfACutSequence) {
    // Missing continuation bytes count as zero bits. E3 alone gives 3 shifted left by 12, which is
    // 3000 in hex; E3 81 adds 1 shifted left by 6, giving 3040. A four-byte sequence, whole or
    // cut, becomes a single replacement character.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"ab\xE3\x81\x82", u"ab\u3042"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE3", u"\u3000"},
        {"\xE3\x81", u"\u3040"},
        {"x\xC3", u"x\u00C0"},
        {"\xF0\x9F\x98\x80!", u"\uFFFD!"},
        {"\xF0\x9F", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> exact(new char[c.in.size() + 1]);
        std::memcpy(exact.get(), c.in.c_str(), c.in.size() + 1);
        // One unit per input byte plus the terminator is enough, because no sequence here decodes
        // to more units than it has bytes.
        std::vector<char16_t> out(c.in.size() + 1, u'\0');
        // With a null output the function only counts. The count leaves out the terminator and has
        // to agree with that of the call that writes.
        EXPECT_EQ(ambrix::utf8ToUtf16(exact.get(), nullptr), int32_t(c.out.size())) << c.in;
        EXPECT_EQ(ambrix::utf8ToUtf16(exact.get(), out.data()), int32_t(c.out.size())) << c.in;
        EXPECT_EQ(std::u16string(out.data()), c.out) << c.in;
    }
}

TEST_F(LayoutHandleTest, PaneTextSettersReachTheTextBoxAndApplyTheLineRules) {
    AXLayout handle;
    handle.load("00_handle_test");
    vxgl::scl::CPaneBase* pane = handle.findPane("Txt_t");
    vxgl::scl::CTextBoxPane* box = vxgl::scl::asTextBoxPane(pane);
    ASSERT_NE(box, nullptr);
    vxgl::scl::S_TEXT_ATTRIBUTES* attributes = box->getTextAttributesRecord(0);
    ASSERT_NE(attributes, nullptr);

    ambrix::setPaneTextOptions(pane);
    EXPECT_EQ(attributes->formattingFlags, 17u);
    // Expected effect of the line rules. When the format is applied, the line break mode becomes
    // 1. Text with a line break or with ^00 clears the flags, and other text gets the two lowest
    // bits set: 17 becomes 19 and hex 20 becomes hex 23. Without the format, flags and mode stay
    // as they were, but the tags are still rewritten.
    struct Case {
        const char* text;
        bool applyFormat;
        uint32_t flagsBefore;
        std::u16string shown;
        uint32_t flagsAfter;
        int8_t lineBreakMode;
    } cases[] = {
        {"A<CR>B", true, 17, u"A\nB", 0, 1},
        {"plain", true, 17, u"plain", 19, 1},
        {"^00x", true, 0x20, u"^00x", 0, 1},
        {"plain", true, 0x20, u"plain", 0x23, 1},
        {"A<CR>B", false, 17, u"A\nB", 17, 5},
        {"\xE3\x81\x82<IM07>", true, 0, u"\u3042^B1~07~", 3, 1},
    };
    for (const Case& c : cases) {
        // Both fields are reset for each case, since the previous one may have changed them. The 5
        // is a marker: finding it afterwards means that the mode was not touched.
        attributes->formattingFlags = c.flagsBefore;
        attributes->lineBreakMode = 5;
        ambrix::setPaneText(pane, c.text, c.applyFormat);
        EXPECT_EQ(std::u16string(pane->getText()), c.shown) << c.text;
        EXPECT_EQ(attributes->formattingFlags, c.flagsAfter) << c.text << " " << c.applyFormat;
        EXPECT_EQ(attributes->lineBreakMode, c.lineBreakMode) << c.text;
    }

    // sign asks for a plus in front of positive numbers; a negative number keeps its single minus.
    struct Number {
        int32_t value;
        bool sign, left;
        std::u16string shown;
    };
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int as a literal. It is there to catch code that negates the value before printing it.
    for (const Number& n : {Number{-5, true, false, u"-5"}, Number{7, true, false, u"+7"}, Number{7, false, true, u"7"},
                            Number{-2147483647 - 1, false, false, u"-2147483648"}}) {
        ambrix::setPaneNumber(pane, n.value, n.sign, n.left);
        EXPECT_EQ(std::u16string(pane->getText()), n.shown) << n.value;
    }
    ambrix::setPaneFloat(pane, 1.5f);
    EXPECT_EQ(std::u16string(pane->getText()), u"1.500000");
    ambrix::setPaneFloat(pane, 1.5f, true);
    EXPECT_EQ(std::u16string(pane->getText()), u"+1.500000");
    // 41 bytes with the terminator: a long float is cut to 40 characters.
    ambrix::setPaneFloat(pane, 3.0e38f);
    // The value has 39 digits before the point, and with the point and six decimals that makes 46
    // characters, so the cut really takes effect.
    EXPECT_EQ(std::u16string(pane->getText()).size(), 40u);

    ambrix::setPaneTextColor(pane, 0xFF2D2DFFu);
    for (uint32_t corner : attributes->colours)
        EXPECT_EQ(corner, 0xFF2D2DFFu);
    // Null panes and panes without text attributes are left alone.
    ambrix::setPaneNumber(nullptr, 7);
    ambrix::setPaneText(nullptr, "x");
    ambrix::setPaneTextOptions(handle.getPane(0));
    ambrix::setPaneTextColor(handle.getPane(0), 0);
}

TEST_F(LayoutHandleTest, GroupAnimatorsAreFoundByTheirKeyAndEqualHashesFindTheFirst) {
    AXLayout handle;
    handle.load("00_handle_test");
    ASSERT_TRUE(handle.isReady());
    // The arguments are the tag, the key to record the animator under, and the group. The shorter
    // form below has no key and records under the tag.
    vxgl::scl::CAnimatorBase* keyed = handle.createGroupAnimator("Tag_t_in", "clone_07_in", "Tag_t_in");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(handle.findAnimator("clone_07_in"), keyed);
    EXPECT_EQ(handle.findAnimator("Tag_t_in"), nullptr) << "recorded under its key, not its tag";
    vxgl::scl::CAnimatorBase* plain = handle.createGroupAnimator("Tag_t_in", "Tag_t_in");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(handle.getAnimator("Tag_t_in"), plain);
    const char* const groups[] = {"Tag_t_in"};
    // This animator is recorded under the same tag as plain. Both exist, but a search by name goes
    // on answering the earlier one.
    vxgl::scl::CAnimatorBase* array = handle.createGroupArrayAnimator("Tag_t_in", groups, 1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(handle.findAnimator("Tag_t_in"), plain) << "the first animator of a hash is found";
    // The tag exists but the group does not, and that is enough for the creation to fail.
    EXPECT_EQ(handle.createGroupAnimator("Tag_t_in", "k", "Grp_none"), nullptr);
    EXPECT_EQ(handle.findAnimator("k"), nullptr) << "a failed creation records nothing";
    EXPECT_EQ(handle.createAnimator("Tag_none"), nullptr);

    // Different names whose hashes are equal ("costarring" and "liquid" are a known FNV-1a pair)
    // find the first animator recorded.
    ASSERT_EQ(ambrix::calcNameHash("costarring"), ambrix::calcNameHash("liquid"));
    vxgl::scl::CAnimatorBase* first = handle.createGroupAnimator("Tag_t_in", "costarring", "Tag_t_in");
    handle.createGroupAnimator("Tag_t_in", "liquid", "Tag_t_in");
    // Animators are looked up by hash alone and the names are not compared, so two keys with the
    // same hash cannot be told apart on one handle.
    EXPECT_EQ(handle.findAnimator("liquid"), first);
}

TEST_F(LayoutHandleTest, AnimationTagsAreListedPerLoadAndGoWithTheRelease) {
    AXLayout handle;
    handle.load("00_missing");
    EXPECT_TRUE(handle.getAnimationTags().empty());
    handle.load("00_handle_test");
    ASSERT_EQ(handle.getAnimationTags().size(), 2u);
    EXPECT_STREQ(handle.getAnimationTags()[0]->getName(), "Tag_t_in");
    EXPECT_STREQ(handle.getAnimationTags()[1]->getName(), "Tag_t_out");
    ASSERT_EQ(handle.getAnimationTags()[0]->getGroupCount(), 1u);
    EXPECT_STREQ(handle.getAnimationTags()[0]->getGroup(0)->getName(), "Tag_t_in");
    EXPECT_EQ(handle.getAnimationTags()[1]->getGroupCount(), 0u);
    // Loads again without a release in between. If the tags were appended to the old ones, the
    // size would be 4.
    handle.load("00_handle_test");
    EXPECT_EQ(handle.getAnimationTags().size(), 2u) << "a new load lists its own tags only";
    handle.release();
    EXPECT_TRUE(handle.getAnimationTags().empty());

    // A handle wrapping a layout made elsewhere is loaded without a load of its own.
    AXLayout source;
    source.load("00_handle_test");
    AXLayout wrapper;
    wrapper.setLayout(source.getLayout());
    EXPECT_TRUE(wrapper.isReady());
    EXPECT_NE(wrapper.findPane("Txt_t"), nullptr);
    // source still holds this layout, so wrapper lets go of it before both handles go out of
    // scope.
    wrapper.setLayout(nullptr);
}

TEST_F(LayoutHandleTest, Load3DUsesList3EvenWhenTheLoadFailsAndOwnerFunctionsNullThePointer) {
    // Even a failed load3D moves the handle to list 3, and a caller who wants another list has to
    // set it afterwards. Without a layout, render and loadExternalTexture answer false.
    AXLayout handle;
    handle.load3D("00_missing");
    EXPECT_EQ(handle.getDrawList(), 3);
    EXPECT_FALSE(handle.isReady());
    EXPECT_FALSE(handle.render(nullptr));
    EXPECT_FALSE(handle.loadExternalTexture("x0_cmn_btn", nullptr, nullptr, 0));

    // deleteLayout takes the pointer by reference so that it can set it to null, and a pointer
    // that is already null is accepted.
    AXLayout* owned = nullptr;
    ambrix::deleteLayout(owned);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(LayoutHandleTest, AHandleOutlivingTheLayoutSystemReleasesItsLayoutItself) {
    AXLayout handle;
    handle.load("00_handle_test");
    ASSERT_TRUE(handle.isReady());
    // The system goes first here, so there is no pending queue to park the layout in and the
    // handle has to release it directly. TearDown calls destroyInstance a second time, which must
    // do nothing when there is no instance.
    AXLayoutSystem::destroyInstance();
    handle.release();
    EXPECT_EQ(handle.getLayout(), nullptr);
    // findInstance reports the existing system without making one; asking through getInstance
    // would create it and defeat the check.
    EXPECT_EQ(AXLayoutSystem::findInstance(), nullptr) << "releasing does not bring the system back";
}
