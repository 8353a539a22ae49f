// Sprite-sheet sub-textures and layout texture elements: the mapping onto the sheet and back,
// corners that could not be mapped back, and what each kind of source owns.
#include <gtest/gtest.h>

#include <string>

#include "LayoutTestSupport.h"
#include "screenlayout/TextureSources.h"

using vxgl::scl::CSpriteSheetSubTexture;
using Corner = CSpriteSheetSubTexture::S_CORNER;

TEST(LayoutSubTexture, MapsOntoItsCornersAndBack) {
    scltest::SystemTestAllocator system;
    const Corner corners[4] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}};
    vxgl::scl::S_TEXTURE_HANDLE handle;
    CSpriteSheetSubTexture* sub = CSpriteSheetSubTexture::create(&system, "btn_a", &handle, corners, false);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(std::string(sub->getName()), "btn_a");
    EXPECT_EQ(system.getBlockSize(sub), CSpriteSheetSubTexture::getAllocationSize("btn_a"));
    struct Case {
        float s, t, u, v;
    };
    for (const Case& c : {Case{0, 0, 0.25f, 0.5f}, Case{1, 1, 0.75f, 1.0f}, Case{0.5f, 0.5f, 0.5f, 0.75f}}) {
        float u = c.s, v = c.t;
        sub->mapToSheet(&u, &v);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
        sub->mapFromSheet(&u, &v);
        EXPECT_FLOAT_EQ(u, c.s);
        EXPECT_FLOAT_EQ(v, c.t);
    }
    sub->release();
    EXPECT_EQ(system.usedBlocks(), 0);
}

TEST(LayoutSubTexture, CornersWithoutWidthOrHeightAreRefused) {
    scltest::SystemTestAllocator system;
    vxgl::scl::S_TEXTURE_HANDLE handle;
    const Corner flatU[4] = {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}};
    const Corner flatV[4] = {{0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f}};
    EXPECT_EQ(CSpriteSheetSubTexture::create(&system, "u", &handle, flatU, false), nullptr);
    EXPECT_EQ(CSpriteSheetSubTexture::create(&system, "v", &handle, flatV, false), nullptr);
    EXPECT_EQ(system.usedBlocks(), 0);
}

TEST(LayoutSubTexture, OnlyACountedSourceIsReleased) {
    scltest::SystemTestAllocator system;
    Corner corners[4];
    scltest::rectCorners(0.0f, 0.0f, 0.5f, 0.5f, corners);
    auto* sheet = new vxgl::scl::CTextureObject(nullptr);
    sheet->addRef();

    // A handle given directly is the caller's: the sub-texture never counts it.
    CSpriteSheetSubTexture* fromHandle =
        CSpriteSheetSubTexture::create(&system, "h", sheet->getHandle(), corners, true);
    ASSERT_NE(fromHandle, nullptr);
    EXPECT_TRUE(fromHandle->isExternal());
    EXPECT_TRUE(fromHandle->isNoRemap());
    EXPECT_EQ(fromHandle->getHandle(), sheet->getHandle());
    EXPECT_EQ(sheet->getRefCount(), 1);
    fromHandle->release();
    EXPECT_EQ(sheet->getRefCount(), 1);

    CSpriteSheetSubTexture* fromResource =
        CSpriteSheetSubTexture::create(&system, "r", sheet, corners, false);
    EXPECT_FALSE(fromResource->isExternal());
    EXPECT_EQ(fromResource->getHandle(), sheet->getHandle());
    EXPECT_EQ(sheet->getRefCount(), 2);

    // Texture elements: kind 0 holds a handle uncounted, kinds 1 and 2 hold a reference.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM handleElement(3);
    handleElement.kind = vxgl::scl::prvt::kTexElemHandle;
    handleElement.source = sheet->getHandle();
    handleElement.release();
    EXPECT_EQ(sheet->getRefCount(), 2);
    EXPECT_EQ(handleElement.kind, vxgl::scl::prvt::kTexElemNone);
    EXPECT_EQ(handleElement.index, -1);

    vxgl::scl::prvt::S_LAYOUT_TEXELEM subElement;
    subElement.kind = vxgl::scl::prvt::kTexElemSubTexture;
    subElement.source = fromResource; // takes over the creation reference
    subElement.release();
    EXPECT_EQ(sheet->getRefCount(), 1) << "the sub-texture went and gave its sheet back";
    EXPECT_EQ(system.usedBlocks(), 0);
    sheet->release();
}
