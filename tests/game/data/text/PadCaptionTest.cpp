// Captions given as text ids: the controllers' per-slot id bookkeeping and the free caption caches.
#include <gtest/gtest.h>

#include <string>

#include "../DataFileTestSupport.h"
#include "ambrix/input/Input.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextDataXml.h"

namespace {

constexpr int32_t kDecideText = 65537;
constexpr int32_t kBackText = 65538;
constexpr int32_t kDecideBit = ambrix::AXPadController::kOptionDecide;
constexpr int32_t kColumnsBit = ambrix::AXPadController::kOptionHorizontal;
constexpr int32_t kRowsBit = ambrix::AXPadController::kOptionVertical;

class PadCaptionTest : public datatest::DataFileTest {
protected:
    void SetUp() override {
        datatest::DataFileTest::SetUp();
        writePlain("Saves_EN/Text/strCombineAll.xml",
                   "<root><t String_No='65537' Text='Decide'/><t String_No='65538' Text='Back'/></root>");
    }
    void TearDown() override {
        TextDataXml::releaseInstance();
        datatest::DataFileTest::TearDown();
    }
    static std::string caption(const char* text) { return text != nullptr ? text : "(null)"; }
};

TEST_F(PadCaptionTest, ButtonTextRecordsTheIdAndFetchesTheTextOnChange) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    PadConStrID pad(1, 3, kBackText);
    EXPECT_EQ(pad.getSlotTextId(0), -1);
    EXPECT_EQ(caption(pad.getOptionTag(kRowsBit)), "Back");

    EXPECT_TRUE(pad.setButtonText(kDecideBit, true, kDecideText));
    EXPECT_EQ(pad.getSlotTextId(0), kDecideText);
    const char* shown = pad.getOptionTag(kDecideBit);
    EXPECT_EQ(caption(shown), "Decide");
    // The same id and state again changes nothing.
    EXPECT_TRUE(pad.setButtonText(kDecideBit, true, kDecideText));
    EXPECT_EQ(pad.getOptionTag(kDecideBit), shown);
    // Disabled and enabled again with the same id: the id's text shows.
    EXPECT_FALSE(pad.setButtonText(kDecideBit, false, kDecideText));
    EXPECT_FALSE(pad.hasOption(kDecideBit));
    EXPECT_TRUE(pad.setButtonText(kDecideBit, true, kDecideText));
    EXPECT_EQ(caption(pad.getOptionTag(kDecideBit)), "Decide");
    // -1 clears the id and shows the empty caption.
    EXPECT_TRUE(pad.setButtonText(kDecideBit, true, -1));
    EXPECT_EQ(pad.getSlotTextId(0), -1);
    EXPECT_EQ(caption(pad.getOptionTag(kDecideBit)), "");
    // A bit without caption slot is still switched.
    EXPECT_TRUE(pad.setButtonText(16, true, kDecideText));
    EXPECT_TRUE(pad.hasOption(16));

    EXPECT_EQ(pad.setButtonCaption(kDecideBit, kBackText), 0);
    EXPECT_EQ(caption(pad.getOptionTag(kDecideBit)), "Back");
    EXPECT_EQ(pad.setButtonCaption(16, kBackText), -1);
    EXPECT_EQ(pad.setButtonCaption(kDecideBit, -1), 0);
    EXPECT_EQ(caption(pad.getOptionTag(kDecideBit)), "");
}

TEST_F(PadCaptionTest, GridAndRangeCaptions) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    PadConStrID pad;
    pad.setGrid(1, 1, kDecideText);  // no direction to caption: no id recorded
    EXPECT_EQ(pad.getSlotTextId(2), -1);
    EXPECT_EQ(pad.getSlotTextId(3), -1);
    EXPECT_FALSE(pad.hasOption(kColumnsBit));

    pad.setGrid(3, 1, kDecideText);
    EXPECT_EQ(pad.getSlotTextId(3), kDecideText);
    EXPECT_EQ(pad.getSlotTextId(2), -1);
    EXPECT_EQ(caption(pad.getOptionTag(kColumnsBit)), "Decide");
    pad.setRows(4, kBackText);
    EXPECT_EQ(pad.getSlotTextId(2), kBackText);
    EXPECT_EQ(caption(pad.getOptionTag(kRowsBit)), "Back");
    EXPECT_EQ(pad.getRows(), 4);
    pad.setGrid(2, 2, -1);
    EXPECT_EQ(pad.getSlotTextId(2), -1);
    EXPECT_EQ(pad.getSlotTextId(3), -1);

    PadConNoStrID number(5.0f, 0.0f, 10.0f, 1, kDecideText);
    number.setRange(2.0f, 0.0f, 9.0f, 1, kBackText);
    EXPECT_EQ(number.getSlotTextId(2), kBackText);
    EXPECT_EQ(number.getSlotTextId(3), kBackText);
    EXPECT_EQ(caption(number.getOptionTag(kColumnsBit)), "Back");
    EXPECT_EQ(number.getValue(), 2.0f);
}

TEST_F(PadCaptionTest, FreeCachesFollowTheTextTable) {
    ambrix::clearInputCaptions();
    EXPECT_FALSE(checkPadButton(15, 0, kDecideText));
    EXPECT_EQ(getPadCaptionId(15), kDecideText);
    EXPECT_EQ(caption(ambrix::getButtonCaption(15)), "(null)") << "nothing loaded yet: an empty text sets no caption";

    // Loading refreshes the cache: the same id now shows the loaded text without a new fetch.
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    EXPECT_NE(getPadCaptionId(12), 0);  // the refresh turns the never-set id 0 into -1
    EXPECT_FALSE(checkPadButton(15, 1, kDecideText));
    EXPECT_EQ(caption(ambrix::getButtonCaption(15)), "Decide");
    EXPECT_FALSE(checkPadButton(16, 0, kDecideText));

    setPadCaption(13, kBackText);
    EXPECT_EQ(caption(ambrix::getButtonCaption(13)), "Back");
    ambrix::setButtonCaption(13, "other");
    setPadCaption(13, kBackText);  // already shown through the cache: left alone
    EXPECT_EQ(caption(ambrix::getButtonCaption(13)), "other");

    float x = 1.0f, y = 1.0f;
    readLeftStick(x, y, kBackText, 0.1f);
    EXPECT_EQ(caption(ambrix::getStickCaption(0)), "Back");
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(checkPadDirection(0, 0, kDecideText));
    EXPECT_EQ(caption(ambrix::getButtonCaption(14)), "Decide");  // up is button 14

    // Releasing the table leaves no caption pointing into it.
    TextDataXml::releaseInstance();
    EXPECT_EQ(caption(ambrix::getButtonCaption(13)), "");
    EXPECT_FALSE(checkPadButton(15, 0, kDecideText));
    EXPECT_EQ(caption(ambrix::getButtonCaption(15)), "");
}

TEST_F(PadCaptionTest, CaptionsFollowTheTextsAcrossReloadsAndReleases) {
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    setPadCaption(10, kDecideText);
    EXPECT_FALSE(checkPadButton(11, 0, kBackText));
    EXPECT_EQ(caption(ambrix::getButtonCaption(10)), "Decide");
    EXPECT_EQ(caption(ambrix::getButtonCaption(11)), "Back");

    // Loading again drops the old texts: the captions shown move to the new ones.
    writePlain("Saves_EN/Text/strCombineAll.xml",
               "<root><t String_No='65537' Text='Choose'/><t String_No='65538' Text='Return'/></root>");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    EXPECT_EQ(caption(ambrix::getButtonCaption(10)), "Choose");
    EXPECT_EQ(caption(ambrix::getButtonCaption(11)), "Return");

    // Released and loaded again: the same ids show their texts without being set again, and
    // setting the shown id again keeps it.
    TextDataXml::releaseInstance();
    EXPECT_EQ(caption(ambrix::getButtonCaption(10)), "");
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    EXPECT_EQ(caption(ambrix::getButtonCaption(10)), "Choose");
    setPadCaption(10, kDecideText);
    EXPECT_EQ(caption(ambrix::getButtonCaption(10)), "Choose");
}

} // namespace
