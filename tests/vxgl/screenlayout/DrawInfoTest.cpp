// Draw information: the copies a display list makes of picture panes and text boxes, the kinds
// that are not copied, the text draw information's block, and the graphics resource's snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LayoutDrawTestSupport.h"
#include "LayoutTestSupport.h"
#include "screenlayout/DrawInfo.h"

using scldraw::BoundTexture;
using scldraw::DrawTestPane;
using vxgl::scl::CPaneBase;
using vxgl::scl::prvt::CPaneDrawInfo;
using vxgl::scl::prvt::CPaneGraphicsResource;
using vxgl::scl::prvt::CSpriteDrawInfo;
using vxgl::scl::prvt::CSpriteTextDrawInfo;
using vxgl::scl::prvt::CTextDrawInfo;

namespace {

struct alignas(16) DrawInfoScratch {
    unsigned char bytes[4096];
};

TEST(DrawInfoCopyTest, OnlyPicturesAndTextBoxesAreCopied) {
    struct Case {
        uint8_t kind;
        uint64_t size;
        int32_t drawKind;
    };
    const Case cases[] = {
        {CPaneBase::KIND_NULL, 0, -1},
        {CPaneBase::KIND_PICTURE, sizeof(CSpriteDrawInfo), 0},
        {CPaneBase::KIND_TEXT_BOX, sizeof(CSpriteTextDrawInfo), 1},
        {CPaneBase::KIND_WINDOW, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        DrawTestPane pane("Pane", c.kind, 1);
        CPaneDrawInfo info(&pane);
        DrawInfoScratch scratch;
        EXPECT_EQ(info.getCopySize(), c.size);
        EXPECT_EQ(info.getKind(), c.drawKind);
        vxgl::scl::IDrawInfo* copy = info.copyTo(&scratch);
        EXPECT_EQ(copy != nullptr, c.size != 0);
        if (copy != nullptr)
            copy->~IDrawInfo();
    }
}

TEST(DrawInfoCopyTest, PictureCopyCarriesThePaneAndOnlyItsStagesTextures) {
    DrawTestPane pane("Tex_p", CPaneBase::KIND_PICTURE, 1);
    BoundTexture bound;
    pane.stage(0)->property->colourBlendMode = 9;
    pane.stage(0)->property->setTextureHandle(&bound.element);
    pane.setWorldTranslation(10.0f, 20.0f, 30.0f);
    pane.setMaskWord(3);
    pane.setMaskIndex(2);
    pane.setFlag(CPaneBase::kFlagBlendOff, true);
    pane.blend.blendDescription = 0x1234u;
    pane.blend.alphaTestFunction = 3;
    pane.blend.alphaTestReference = 40;

    CPaneDrawInfo info(&pane);
    DrawInfoScratch scratch;
    auto* copy = static_cast<CSpriteDrawInfo*>(info.copyTo(&scratch));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWorldMatrix()->at(3, 1), 20.0f);
    EXPECT_NE(copy->getWorldMatrix(), pane.getWorldMatrix());
    EXPECT_TRUE(copy->usesMask());
    EXPECT_TRUE(copy->hasShaderParameters());
    EXPECT_EQ(copy->getMaskIndex(), 2);
    EXPECT_EQ(copy->getTextureCount(), 1u);
    vxgl::scl::S_TEXTURE_ENTRY entries[3];
    for (uint32_t stage = 0; stage < 3; ++stage)
        copy->getTexture(stage, &entries[stage]);
    EXPECT_EQ(entries[0].texture, bound.texture);
    EXPECT_EQ(entries[0].settings.colourBlendMode, 9);
    EXPECT_EQ(entries[1].texture, nullptr);
    EXPECT_EQ(entries[2].texture, nullptr);
    vxgl::scl::S_DRAW_BLEND_INFO blend;
    copy->getBlendInfo(&blend);
    EXPECT_EQ(blend.blendDescription, 0x1234u);
    EXPECT_EQ(blend.alphaTestFunction, 3);
    EXPECT_EQ(blend.alphaTestReference, 40);
    EXPECT_EQ(blend.blendOff, 1);
    EXPECT_EQ(blend.alpha, pane.getEffectiveAlpha());
    uint32_t colours[2];
    copy->getInterpolationColours(colours);
    EXPECT_EQ(colours[1], 0x55667788u);
    float vector[2];
    copy->getShaderVector(vector);
    EXPECT_EQ(vector[1], 0.5f);

    // A copy copies again; its matrix points at its own storage.
    DrawInfoScratch second;
    auto* again = static_cast<CSpriteDrawInfo*>(copy->copyTo(&second));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getWorldMatrix()->at(3, 2), 30.0f);
    EXPECT_NE(again->getWorldMatrix(), copy->getWorldMatrix());
}

TEST(DrawInfoCopyTest, TextBoxCopyDrawsFromItsTargetsAndIsNotCopiedAgain) {
    DrawTestPane pane("Txt_t", CPaneBase::KIND_TEXT_BOX, 1);
    BoundTexture text, shadow, outline;
    pane.textTexture = text.texture;
    pane.shadowTexture = shadow.texture;
    pane.outlineTexture = outline.texture;
    const char16_t words[] = u"Hi";
    pane.text = words;
    pane.attributes.fadeWidths[0] = 7;

    CPaneDrawInfo info(&pane);
    DrawInfoScratch scratch;
    auto* copy = static_cast<CSpriteTextDrawInfo*>(info.copyTo(&scratch));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getKind(), 1);
    EXPECT_EQ(copy->getShadowTexture(), shadow.texture);
    vxgl::scl::S_TEXTURE_ENTRY entry;
    copy->getTexture(2, &entry);
    EXPECT_EQ(entry.texture, text.texture);
    vxgl::scl::S_TEXT_STYLE format;
    copy->getTextDrawParameters(&format);
    EXPECT_EQ(format.text, words);
    // Scroll edges apply only while a marquee scrolls.
    EXPECT_EQ(format.fadeWidths[0], 0);
    pane.marquee = true;
    info.getTextDrawParameters(&format);
    EXPECT_EQ(format.fadeWidths[0], 7);
    DrawInfoScratch second;
    EXPECT_EQ(copy->copyTo(&second), nullptr);
}

TEST(TextDrawInfoTest, EmptyTextStillReservesOneCommandOneCharAndTheTerminator) {
    const uint64_t empty = CTextDrawInfo::blockSize(0, 0, 0);
    EXPECT_EQ(CTextDrawInfo::blockSize(1, 1, 0), empty);
    EXPECT_EQ(CTextDrawInfo::blockSize(2, 1, 0), empty + 20);
    EXPECT_EQ(CTextDrawInfo::blockSize(1, 1, 3), empty + 6);

    DrawInfoScratch scratch;
    CTextDrawInfo* info = CTextDrawInfo::build(&scratch, 0, 0, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getCopySize(), empty);
    EXPECT_EQ(info->getText(), nullptr);
    EXPECT_EQ(info->getDrawType(), 1);
    DrawInfoScratch second;
    auto* copy = static_cast<CTextDrawInfo*>(info->copyTo(&second));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getText(), nullptr);
}

TEST(TextDrawInfoTest, CopyKeepsCommandsCharsTextAndPlacement) {
    const char16_t words[] = u"A^b1~C";
    const uint32_t units = 6;
    DrawInfoScratch scratch;
    CTextDrawInfo* info = CTextDrawInfo::build(&scratch, 2, 3, units);
    std::memcpy(info->textStorage(), words, sizeof(words));
    for (uint32_t i = 0; i < 2; ++i)
        info->commands()[i] = vxgl::S_SCL_FONT_RENDER_CMD{{3, i, 2 * i, 0, 0}};
    std::memcpy(info->chars(), "xyz", 3);
    info->transform()->at(3, 0) = 12.0f;
    info->width = 64;
    info->maskIndex = 4;
    info->maskUsed = 1;
    EXPECT_EQ(info->getCopySize(), CTextDrawInfo::blockSize(2, 3, units));

    DrawInfoScratch second;
    auto* copy = static_cast<CTextDrawInfo*>(info->copyTo(&second));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->getText()), std::u16string(words));
    EXPECT_NE(copy->getText(), info->getText());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->getText()) % alignof(char16_t), 0u) << "after an odd count of chars";
    EXPECT_EQ(copy->getCommandCount(), 2u);
    EXPECT_EQ(copy->getCommands()[1].words[2], 2u);
    EXPECT_EQ(std::string(copy->getChars(), 3), "xyz");
    EXPECT_EQ(copy->getWorldMatrix()->at(3, 0), 12.0f);
    int32_t width = 0, height = 0;
    copy->getTextBoxSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 100);
    EXPECT_TRUE(copy->usesMask());
    EXPECT_EQ(copy->getMaskIndex(), 4);
    vxgl::scl::S_TEXT_STYLE format;
    copy->getTextFormat(&format);
    EXPECT_EQ(format.text, copy->getText());
}

TEST(PaneGraphicsResourceTest, SnapshotSizeRoundsEachPartAndCountsTransformsWhenAnimated) {
    DrawTestPane plain("Tex_a", CPaneBase::KIND_PICTURE, 2);
    DrawTestPane animated("Tex_b", CPaneBase::KIND_PICTURE, 2);
    animated.animatesStages = true;
    CPaneGraphicsResource a(&plain), b(&animated);
    EXPECT_EQ(a.getCopySize() % 16, 0u);
    EXPECT_GT(b.getCopySize(), a.getCopySize());
    EXPECT_EQ(b.getCopySize() - a.getCopySize(), 3 * ((sizeof(vxgl::scl::S_TEXTURE_STAGE_TRANSFORM) + 15) / 16 * 16));
    DrawInfoScratch scratch;
    auto* copy = static_cast<CPaneGraphicsResource*>(b.copyTo(&scratch));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFlags(), CPaneGraphicsResource::kFlagCopy | CPaneGraphicsResource::kFlagStageTransforms);
    EXPECT_EQ(copy->getCopySize(), b.getCopySize());
}

} // namespace
