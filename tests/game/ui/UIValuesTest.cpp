// The small UI values: UTF-8 character counts and the reserved capacity of StringUtf8, the byte
// order of ColorRGBA8, the owned-scene deletion and the screen pointer callers use without an
// instance.
#include <gtest/gtest.h>

#include <string>

#include "ui/nodes/ColorRGBA8.h"
#include "ui/text/StringUtf8.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/text/UIText.h"

namespace {

TEST(StringUtf8Test, CountsCharactersByTheirLeadBytes) {
    struct Case {
        const char* text;
        int32_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9\xE3\x81\x82", 2},         // a two-byte then a three-byte character
        {"\xF0\x9F\x98\x80x", 2},            // four bytes, then ASCII
        {"\x80\x80", 2},                     // stray continuation bytes count one each
        {"a\xE3\x81", 2},                    // a sequence cut off at the end still counts
        {"\xFC\x80\x80\x80\x80\x80z", 2},    // six-byte lead
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtf8(c.text).length(), c.length) << c.text;
}

TEST(StringUtf8Test, ReservesTwoHundredFiftySixBytesAndKeepsLongerTextsWhole) {
    const StringUtf8 small(std::string(255, 'x'));
    EXPECT_GE(small.capacity(), StringUtf8::kReservedBytes);
    EXPECT_EQ(small.byteLength(), 255u);
    const StringUtf8 full(std::string(256, 'y'));
    EXPECT_EQ(full.byteLength(), 256u);
    EXPECT_EQ(full.str(), std::string(256, 'y'));
    EXPECT_GE(full.capacity(), full.byteLength());
    EXPECT_GE(StringUtf8(static_cast<const char*>(nullptr)).capacity(), StringUtf8::kReservedBytes);
}

TEST(ColorRGBA8Test, StoresItsChannelsInRgbaByteOrder) {
    const ColorRGBA8 unusable(139, 113, 88, 255);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&unusable);
    EXPECT_EQ(bytes[0], 139);
    EXPECT_EQ(bytes[1], 113);
    EXPECT_EQ(bytes[2], 88);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(ColorRGBA8::fromWord(unusable.toWord()), unusable);
    EXPECT_EQ(ColorRGBA8::modulate(ColorRGBA8(200, 100, 50, 255), ColorRGBA8(128, 128, 128, 255)),
              ColorRGBA8(100, 50, 25, 255));
}

// A scene that counts its destructions.
struct CountedScene : UIDataBase {
    explicit CountedScene(int* count) : destroyed(count) {}
    ~CountedScene() override { ++*destroyed; }
    int* destroyed;
};

TEST(UIDataBaseSafeDeleteTest, DeletingTwiceDestroysOnce) {
    int destroyed = 0;
    UIDataBase* scene = new CountedScene(&destroyed);
    UIDataBase::safeDelete(scene);
    EXPECT_EQ(scene, nullptr);
    UIDataBase::safeDelete(scene);
    EXPECT_EQ(destroyed, 1);
}

TEST(UIScreenPointerTest, ItsOperationsAreSafeWithoutAnInstance) {
    ASSERT_EQ(UIScreenPointer::getInstance(), nullptr);
    // Callers call through the null instance; the operations use no object state.
    UIScreenPointer::getInstance()->show();
    UIScreenPointer::getInstance()->notifyFeed(nullptr);
    EXPECT_FALSE(UIScreenPointer::getInstance()->isActive());
    EXPECT_EQ(UIScreenPointer::getPosition().getX(), 0.0f);
}

TEST(UINodeTextChildTest, ANamedTextNodeOfTheSceneGoesFirstOrLast) {
    UIDataBase scene;
    UINode* parent = scene.newNode();
    UINode* middle = scene.newNode();
    middle->attachTo(parent, true);
    UIText* last = parent->addTextChild("last", true);
    UIText* first = parent->addTextChild("first", false);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(parent->getChildCount(), 3);
    EXPECT_EQ(parent->getChild(0), first);
    EXPECT_EQ(parent->getChild(1), middle);
    EXPECT_EQ(parent->getChild(2), last);
    EXPECT_EQ(first->getName(), "first");
    EXPECT_EQ(last->getName(), "last");
    EXPECT_EQ(first->getScene(), &scene);
    EXPECT_EQ(first->getParent(), parent);
    EXPECT_EQ(parent->findText("last"), last);
}

} // namespace
