// The demo set's effect packages as the field plays them: each package's texture set (the section
// before the mesh set) reads into a texture context whose records the effect objects' draw packets
// index, and those textures are the package's own pictures, not the renderer's white texel; the
// field package's effect holds a box decal and a spline container that reach their draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "TestTextures.h"
#include "ambrix/resource/ContainerFiles.h"
#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/effect/EffectData.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSystem.h"
#include "vxgl/effect/EffectTextureList.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

bool demoPackageNameEndsWith(const std::string& text, const std::string& tail) {
    // The size check comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail. With "eff_pack100.ambrix" and ".ambrix" it is 18 - 7 = 11, so the
    // compare starts at the dot.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each package is taken from its bytes in memory to a texture context on a real device, and the
// texels are then read back from the GPU. The checks therefore cover what a draw would sample, not
// just what the file holds.
TEST(DemoEffectPackagesTest, EachPackagesTextureSetResolvesToItsOwnNonWhiteTextures) {
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    // Declared before the device that is created on it, so it is destroyed only after the release
    // calls at the end of the test.
    testsupport::TestTextureHeap heap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    platform::gpu::GpuTest gpu(device->getGpuDevice());

    demodata::DemoDataSet set;
    demodata::writeEffectPackages(set);
    int packages = 0;
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        if (!demoPackageNameEndsWith(entry.input.name, ".ambrix"))
            continue;
        SCOPED_TRACE(entry.input.name);
        // Counted after the name filter, so that the check after the loop fails if the set yields
        // no packages; the loop alone would then pass without testing anything.
        ++packages;
        std::vector<ambrix::UnpackedSection> sections;
        uint32_t tableCount = 0;
        ASSERT_TRUE(ambrix::unpackContainer(entry.input.data.data(), entry.input.data.size(), false, sections, {},
                                            &tableCount));
        // With at least three sections the second-to-last has index 1 or higher, so it can't be
        // section 0, which fieldPackageEffect() reads as the effect.
        ASSERT_GE(tableCount, 3u);
        // The effect-set container reads its second-to-last section as the texture set.
        const auto textures = std::find_if(sections.begin(), sections.end(), [&](const ambrix::UnpackedSection& s) {
            // Matches on the section's own index, not its place in the vector. For a table of 3
            // this picks index 1; adding 2 on the left avoids an unsigned subtraction.
            return s.index + 2 == tableCount;
        });
        ASSERT_NE(textures, sections.end());
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(textures->data.data(), 0, textures->data.size());
        vxgl::CDX11TexContext* context = device->createTextureFromFile(&stream);
        ASSERT_NE(context, nullptr) << "the texture set is no texture file";

        const vxgl::S_EFFECT_TEXTURE_LIST list = vxgl::effectTextureListOf(context);
        ASSERT_EQ(list.count, 2u) << "a soft spot and a ring";
        for (uint32_t i = 0; i < list.count; ++i) {
            const vxgl::S_TEXTURE_DATA* record = list.textures[i];
            ASSERT_NE(record, nullptr) << i;
            ASSERT_NE(record->resource, nullptr) << i;
            EXPECT_EQ(record->width, 32) << i;
            EXPECT_EQ(record->height, 32) << i;
            const std::vector<uint8_t> texels = gpu.subresourceBytes(record->resource, 0);
            // Four bytes for each of the 32 x 32 texels, 4096 in all, with no padding between
            // rows; the alpha walk below relies on this tight layout.
            ASSERT_EQ(texels.size(), 32u * 32u * 4u) << i;
            // An opaque white texel is four 0xFF bytes, so a single differing byte is enough to
            // tell the picture from the white one.
            EXPECT_TRUE(std::any_of(texels.begin(), texels.end(), [](uint8_t b) { return b != 0xFF; }))
                << "texture " << i << " is all white";
            // The pictures fade: some texels are see-through, some are not.
            uint8_t lowest = 255, highest = 0;
            // Starts at byte 3 and steps by 4, which visits the fourth byte of each texel, its
            // alpha: 3, 7, 11 and so on up to 4095.
            for (size_t t = 3; t < texels.size(); t += 4) {
                lowest = std::min(lowest, texels[t]);
                highest = std::max(highest, texels[t]);
            }
            EXPECT_EQ(lowest, 0) << i;
            EXPECT_GT(highest, 128) << i;
        }
        // Compares the record pointers, so it shows that the two list entries are separate
        // records; it says nothing about their pixels.
        EXPECT_NE(list.textures[0], list.textures[1]);
        context->release();
    }
    EXPECT_EQ(packages, 4);
    // Runs after the contexts are released and before the device goes, since the queue belongs to
    // the device.
    device->processReleaseQueue();
    device->release();
    vxgl::setGraphicsDevice(nullptr);
    platform::gpu::resetDisplayControls();
}

// The effect section of the field package (effect number 100), the one the field plays.
std::vector<uint8_t> fieldPackageEffect() {
    // Returns a copy of the section's bytes, because the set and the unpacked sections end with
    // this call. A missing package, a failed unpack or a lack of section 0 gives an empty vector,
    // which the caller asserts against.
    demodata::DemoDataSet set;
    demodata::writeEffectPackages(set);
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        if (!demoPackageNameEndsWith(entry.input.name, "eff_pack100.ambrix"))
            continue;
        std::vector<ambrix::UnpackedSection> sections;
        uint32_t tableCount = 0;
        if (!ambrix::unpackContainer(entry.input.data.data(), entry.input.data.size(), false, sections, {},
                                     &tableCount))
            return {};
        for (const ambrix::UnpackedSection& section : sections)
            if (section.index == 0)
                return section.data;
    }
    return {};
}

TEST(DemoEffectPackagesTest, TheFieldEffectsDecalAndSplineContainerReachTheirDraws) {
    platform::gpu::resetDisplayControls();
    platform::gpu::displayControls().noPacing = true;
    testsupport::TestTextureHeap heap;
    vxgl::CDX11GraphicsDevice* device = vxgl::createGraphicsDevice(nullptr, &heap);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    vxgl::S_EFFECT_SYSTEM_SETTINGS settings;
    settings.poolSize = 0x10000;
    vxgl::CEffectSystem* system = vxgl::CEffectSystem::CreateEffectSystem(device, &settings, &heap);
    ASSERT_NE(system, nullptr);
    // Stays in scope for the whole test, as the stream is set on this vector's memory.
    const std::vector<uint8_t> image = fieldPackageEffect();
    ASSERT_FALSE(image.empty());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(image.data(), 0, image.size());
    vxgl::CEffectData* data = vxgl::CEffectData::CreateEffectData(&stream, &heap);
    ASSERT_NE(data, nullptr);
    vxgl::CEffectObject* object = system->createEffectObject(data, nullptr, &heap);
    ASSERT_NE(object, nullptr);
    int decals = 0, splines = 0;
    // A negative kind marks the end of the elements, so no separate count is needed. The kinds
    // counted are 12 for the decal and 8 for the spline container.
    for (uint32_t e = 0; object->getElementKind(0, 0, e) >= 0; ++e) {
        decals += object->getElementKind(0, 0, e) == 12 ? 1 : 0;
        splines += object->getElementKind(0, 0, e) == 8 ? 1 : 0;
    }
    EXPECT_EQ(decals, 1);
    EXPECT_EQ(splines, 1);

    // A list with room for decals, as the run's lists have none.
    vxgl::S_EFFECT_DISPLAY_LIST_OPTIONS options;
    options.decalCapacity = 32;
    vxgl::CDX11EffectDisplayList* list = system->createDisplayList(64, 256, 2, &heap, 0, &options);
    ASSERT_NE(list, nullptr);
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 60.0f, 240.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f),
                     Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     0.785398f, 1.0f, 1000.0f, 1.0f, 1.0f);
    // Both counters are read before the first frame and only compared for growth, so counts left
    // by earlier tests don't matter.
    const uint64_t splinesBefore = vxgl::splineContainerSplinesBuilt();
    const uint64_t heldBefore = vxgl::boxDecalsHeld();
    uint32_t exported = 0;
    float box[3] = {};
    // 120 steps of 1/30 second play four seconds of the effect, so elements need not be alive in
    // the first frame to be seen.
    for (int frame = 0; frame < 120; ++frame) {
        system->setCamera(camera);
        object->getContainer(0)->update(1.0f / 30.0f);
        ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr)) << frame;
        system->registerEffectObject(object);
        system->endDisplayList();
        // The decal records leave through the export, one entry per held record.
        struct Entries {
            // A plain function can't reach the test's locals, so the box arrives through the
            // target's entries pointer. The index is ignored: each entry overwrites the same three
            // floats, and the last one exported is what gets checked.
            static void write(void* to, int32_t, const vxgl::S_EFFECT_DECAL_ENTRY& entry) {
                // The entry's matrix maps the box to the unit cube: its diagonal is one over the size.
                float* out = static_cast<float*>(to);
                // Elements 0, 5 and 10 are the diagonal of a 4 x 4 matrix. A value of 1/20 gives
                // back the size 20, and a zero is stored as 0 to avoid dividing by it.
                for (int k = 0; k < 3; ++k)
                    out[k] = entry.matrix[5 * k] != 0.0f ? 1.0f / entry.matrix[5 * k] : 0.0f;
            }
        };
        vxgl::S_EFFECT_DECAL_TARGET target;
        target.entries = box;
        target.writeEntry = Entries::write;
        exported += vxgl::CEffectSystem::exportDisplayListDecals(list, target);
        system->drawDisplayList(list, nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_GT(vxgl::boxDecalsHeld(), heldBefore) << "the decal reached the list's decal records";
    EXPECT_GT(exported, 0u);
    // The box starts as zeros, so these also fail if no entry was ever written. Reading sizes from
    // the diagonal works only for a box without rotation.
    EXPECT_NEAR(box[0], 60.0f, 1e-3f);
    EXPECT_NEAR(box[1], 20.0f, 1e-3f);
    EXPECT_NEAR(box[2], 60.0f, 1e-3f);
    EXPECT_GT(vxgl::splineContainerSplinesBuilt(), splinesBefore) << "a spline through the container's quads";

    // The draws recorded on the device run before the effects they name are released.
    device->finishFrame();
    // Released from user to used: the object before the data it was created from, and the list
    // before the system that made it.
    object->release();
    data->release();
    list->waitFrame();
    list->release();
    system->release();
    device->processReleaseQueue();
    device->release();
    vxgl::setGraphicsDevice(nullptr);
    platform::gpu::resetDisplayControls();
}

} // namespace
