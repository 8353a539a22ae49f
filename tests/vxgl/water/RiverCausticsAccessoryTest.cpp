// The river caustics accessory: its creator's name and registration, the presence flag, the
// object parameters that bring the texture and its owner, the reservation node, and the texture
// placed at a shader's caustics stage.
#include "shader/ShaderTestSupport.h"
#include "dx11/RecorderTestSupport.h"

#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/water/RiverCausticsAccessory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Instances live on the stack, so reaching a count of zero may only be recorded and must not
// delete the object.
class CountedOwner final : public vxgl::CResource {
public:
    void destroySelf() override { ++destroyed; }
    int destroyed = 0;
};

// Raw storage for two accessories, aligned for placement construction. Nothing is destroyed
// automatically, so a test that constructs into it has to call the destructors itself.
struct AccessoryMemory {
    alignas(16) unsigned char bytes[2][sizeof(vxgl::CRiverCausticsAccessory)];
};

TEST(RiverCausticsAccessoryTest, RegistrationCreatesOneCreatorNamedOcCaustics) {
    vxgl::registerCausticsAccessoryCreator();
    vxgl::registerCausticsAccessoryCreator();
    int found = 0;
    const vxgl::CShaderAccessoryCreator* creator = nullptr;
    // Walks the whole list of creators instead of stopping at the first match, since a second
    // registration would show up only as another entry with the same name.
    for (const vxgl::CShaderAccessoryCreator* c = vxgl::CShaderAccessoryCreator::getHead(); c != nullptr;
         c = c->getNext())
        if (std::strcmp(c->getName(), "OcCaustics") == 0) {
            ++found;
            creator = c;
        }
    EXPECT_EQ(found, 1) << "later calls register nothing";
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->getNameHash(), 0xBFBD0025u);
    EXPECT_EQ(creator->getParameterCount(nullptr), 0u);
    // The reported size is what a caller must provide as memory for construct, so it has to cover
    // the complete accessory object.
    EXPECT_EQ(const_cast<vxgl::CShaderAccessoryCreator*>(creator)->getAccessorySize(nullptr),
              sizeof(vxgl::CRiverCausticsAccessory));
}

// The flag is set by each construction and cleared by each destruction, without counting.
// Destroying the first of two accessories therefore clears it while the second is still alive.
TEST(RiverCausticsAccessoryTest, PresenceFlagFollowsTheLatestConstructionOrDestruction) {
    vxgl::CRiverCausticsAccessoryCreator creator;
    AccessoryMemory memory;
    EXPECT_EQ(creator.construct(nullptr, nullptr, nullptr), nullptr);
    vxgl::CShaderAccessory* first = creator.construct(memory.bytes[0], nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(vxgl::isCausticsAccessoryPresent());
    vxgl::CShaderAccessory* second = creator.construct(memory.bytes[1], nullptr, nullptr);
    first->~CShaderAccessory();
    EXPECT_FALSE(vxgl::isCausticsAccessoryPresent()) << "a flag, not a count: the other one still exists";
    second->~CShaderAccessory();
    EXPECT_FALSE(vxgl::isCausticsAccessoryPresent());
    // No memory: nothing made, the flag left as it was.
    EXPECT_EQ(creator.construct(nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(vxgl::isCausticsAccessoryPresent());
}

TEST(RiverCausticsAccessoryTest, OnlyKind21BringsTheTextureAndTheLatestOwnerIsHeld) {
    vxgl::CRiverCausticsAccessory accessory;
    CountedOwner firstOwner, secondOwner;
    // The test's own reference keeps each count at 1 or more, so what the accessory adds or drops
    // can be read as a change between 1 and 2.
    firstOwner.addRef();
    secondOwner.addRef();
    vxgl::S_TEXTURE_DATA firstTexture{}, secondTexture{};
    // The kinds on either side of 21 must be ignored completely: neither the texture nor a
    // reference to its owner is taken.
    for (int32_t kind : {20, 22})
        accessory.setTexture(kind, &firstTexture, &firstOwner, nullptr);
    EXPECT_EQ(accessory.getCausticsTexture(), nullptr);
    EXPECT_EQ(accessory.getTextureOwner(), nullptr);
    EXPECT_EQ(firstOwner.getRefCount(), 1);

    accessory.setTexture(21, &firstTexture, &firstOwner, nullptr);
    EXPECT_EQ(accessory.getCausticsTexture(), &firstTexture);
    EXPECT_EQ(firstOwner.getRefCount(), 2);
    // A new texture of the right kind replaces both the pointer and the owner: the first owner
    // falls from 2 to 1 and the second rises from 1 to 2.
    accessory.setTexture(21, &secondTexture, &secondOwner, nullptr);
    EXPECT_EQ(accessory.getCausticsTexture(), &secondTexture);
    EXPECT_EQ(firstOwner.getRefCount(), 1) << "the first owner is released";
    EXPECT_EQ(secondOwner.getRefCount(), 2);
    // Another kind does not clear what is held either.
    accessory.setTexture(20, &firstTexture, &firstOwner, nullptr);
    EXPECT_EQ(accessory.getTextureOwner(), &secondOwner);

    // A texture set directly takes no reference.
    accessory.setCausticsTexture(&firstTexture);
    EXPECT_EQ(accessory.getCausticsTexture(), &firstTexture);
    EXPECT_EQ(firstOwner.getRefCount(), 1);
    // The destructor is called by hand so that the owner's count can be read afterwards.
    accessory.~CRiverCausticsAccessory();
    EXPECT_EQ(secondOwner.getRefCount(), 1) << "destruction releases the owner";
    // A fresh accessory is built in the same place because the variable's destructor runs again at
    // the end of the scope and needs a live object.
    new (&accessory) vxgl::CRiverCausticsAccessory();
}

// The node starts where the previous one ends, at row 4 + 3 = 7, and reserves no rows itself.
// Without a previous node it starts at row 0.
TEST(RiverCausticsAccessoryTest, ReservationNodeFollowsThePreviousNodeWithSizeZero) {
    vxgl::CRiverCausticsAccessory accessory;
    const vxgl::S_PARAM_SET_DESC previous{nullptr, 4, 3, nullptr};
    const vxgl::S_PARAM_SET_DESC* node = accessory.chainParameterDescription(&previous);
    // The returned node is stored inside the accessory, so its contents are checked before the
    // next call chains it anew.
    ASSERT_EQ(node, &accessory.getReservationNode());
    EXPECT_EQ(node->parent, &previous);
    EXPECT_EQ(node->firstRow, 7u);
    EXPECT_EQ(node->rowCount, 0u);
    const vxgl::S_PARAM_SET_DESC* alone = accessory.chainParameterDescription(nullptr);
    EXPECT_EQ(alone->firstRow, 0u);
    EXPECT_EQ(alone->parent, nullptr);
}

class RiverCausticsShaderTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        // The file names its accessory by text, so the creator must be registered before a shader
        // is made from that file.
        vxgl::registerCausticsAccessoryCreator();
    }
    void TearDown() override {
        // The manager was created on the recorder, so it is released before the base fixture tears
        // down.
        m_manager->release();
        RecorderFixture::TearDown();
    }

    vxgl::CShaderStateManager* m_manager = nullptr;
};

// Builds a small shader file with one caustics texture and the accessory, then follows the texture
// from setTextureImpl to the pixel entry that apply fills.
TEST_F(RiverCausticsShaderTest, ApplyPlacesTheTextureAtTheCausticsStage) {
    shaderfile::ShaderFileDesc desc;
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    desc.blocks.push_back({0, {{21, 0, 3, 0, "sCaustics"}}});
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    // Ties code 21 to a register slot; the accessory finds its stage through this table.
    desc.registerSlots[0].push_back({21, 5});
    desc.accessories.push_back(shaderfile::Accessory{"OcCaustics", 0, {}});
    vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
    vxgl::CShader* shader =
        vxgl::createShader<vxgl::CStandardShader>(m_recorder, file, 0, nullptr, &m_allocator, true, m_manager);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(vxgl::isCausticsAccessoryPresent());
    ASSERT_NE(shader->findAccessory("OcCaustics"), nullptr);
    vxgl::S_TEXTURE_DATA caustics{};
    caustics.samplerKey = 0x1234;
    CountedOwner owner;
    owner.addRef();
    // The shader passes the texture on to its accessory, which takes the second reference on the
    // owner.
    shader->setTextureImpl(21, &caustics, &owner);
    EXPECT_EQ(owner.getRefCount(), 2);
    ASSERT_TRUE(shader->begin());
    shader->apply();
    const int32_t entry = shader->getRegisterEntry(vxgl::CRiverCausticsAccessory::kCausticsRegisterCode);
    // A negative entry would mean that the file has no slot for the code, and it would turn into a
    // huge index in the unsigned cast below.
    ASSERT_GE(entry, 0);
    EXPECT_EQ(shader->getPixelTexture(uint32_t(entry)), &caustics);
    shader->end();
    // Releasing the last reference destroys the shader and its accessory, which clears the flag
    // and returns the owner to the test's single reference.
    shader->release();
    EXPECT_FALSE(vxgl::isCausticsAccessoryPresent()) << "the shader's accessory went with it";
    EXPECT_EQ(owner.getRefCount(), 1);
}

} // namespace
