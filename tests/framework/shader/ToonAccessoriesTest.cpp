// The toon texture accessories: registration under their names, size and rows, and the texture
// each keeps for its own usage kind only, with one reference however often it is set.
#include "ambrix/shader/ToonAccessories.h"

#include "vxgl/system/Resource.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ambrix;

namespace {

class CountedTexture final : public vxgl::CResource {
public:
    CountedTexture() { addRef(); }
    // The object is not on the heap, so the override records the call and frees nothing.
    void destroySelf() override { destroyed = true; }
    bool destroyed = false;
};

// Walks the registered creators and answers the first one of that name, or null. A duplicate
// further down the list stays hidden from it, so the test below counts duplicates separately.
vxgl::CShaderAccessoryCreator* findCreator(const char* name) {
    for (vxgl::CShaderAccessoryCreator* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext()) {
        if (std::strcmp(c->getName(), name) == 0)
            return c;
    }
    return nullptr;
}

TEST(ToonAccessoriesTest, CreatorsAreRegisteredOnceAndAddNoRows) {
    registerToonAccessories();
    registerToonAccessories();
    for (const char* name : {"cvHighLight", "cvMaskConstant", "cvDoubleMask"}) {
        SCOPED_TRACE(name);
        vxgl::CShaderAccessoryCreator* creator = findCreator(name);
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(findCreator(name) , creator);
        EXPECT_EQ(creator->getParameterCount(nullptr), 0u);
        EXPECT_EQ(creator->getAccessorySize(nullptr), 64u);
        // The accessory is built inside this buffer, which matches the 64 bytes the creator asks
        // for. No heap block is involved, which is why the destructor is called by hand further
        // down and nothing is deleted.
        alignas(16) uint8_t memory[64];
        vxgl::CShaderAccessory* accessory = creator->construct(memory, nullptr, nullptr);
        ASSERT_NE(accessory, nullptr);
        // The record continues the chain's numbering without adding rows.
        const vxgl::S_PARAM_SET_DESC parent{nullptr, 4, 3, nullptr};
        // The parent covers three rows from row 4, so the next free row is 4 + 3 = 7. With no
        // parent the numbering starts at 0.
        const vxgl::S_PARAM_SET_DESC* own = accessory->declareParameters(&parent);
        EXPECT_EQ(own->parent, &parent);
        EXPECT_EQ(own->firstRow, 7u);
        EXPECT_EQ(own->rowCount, 0u);
        EXPECT_EQ(accessory->declareParameters(nullptr)->firstRow, 0u);
        accessory->~CShaderAccessory();
    }
    // The whole list is walked because findCreator would stop at the first match and miss a second
    // entry.
    int count = 0;
    for (vxgl::CShaderAccessoryCreator* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr; c = c->getNext())
        count += std::strcmp(c->getName(), "cvHighLight") == 0 ? 1 : 0;
    EXPECT_EQ(count, 1) << "a second registration adds no creator";
}

TEST(ToonAccessoriesTest, EachKeepsOnlyItsKindWithOneReference) {
    CountedTexture texture;
    // The test uses the binding only as an address to compare, so the texture's own address will
    // do.
    const vxgl::S_TEXTURE_DATA* binding = reinterpret_cast<const vxgl::S_TEXTURE_DATA*>(&texture);
    {
        CCorvaneHighLightAccessory highLight;
        // A kind that belongs to another accessory must leave this one empty and take no
        // reference, so the count stays at 1.
        highLight.setTexture(132, binding, &texture, nullptr);
        EXPECT_EQ(highLight.getTexture(), nullptr) << "kind 132 belongs to the constant mask";
        EXPECT_EQ(texture.getRefCount(), 1);
        highLight.setTexture(131, binding, &texture, nullptr);
        highLight.setTexture(131, binding, &texture, nullptr);
        EXPECT_EQ(highLight.getTexture(), &texture);
        EXPECT_EQ(highLight.getBinding(), binding);
        EXPECT_EQ(texture.getRefCount(), 2) << "the same texture twice keeps one reference";
        // Setting null clears the slot and gives back the accessory's reference, which leaves the
        // texture's own.
        highLight.setTexture(131, nullptr, nullptr, nullptr);
        EXPECT_EQ(texture.getRefCount(), 1);
        // This accessory still holds the texture when the scope ends, so the drop from 2 to 1
        // afterwards can come only from its destructor.
        CCorvaneDoubleMaskAccessory doubleMask;
        doubleMask.setTexture(130, binding, &texture, nullptr);
        EXPECT_EQ(texture.getRefCount(), 2);
    }
    EXPECT_EQ(texture.getRefCount(), 1) << "the accessory lets go of its texture when destroyed";
    EXPECT_FALSE(texture.destroyed);
}

} // namespace
