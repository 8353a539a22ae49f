// A running effect service over a small effect package list: effect numbers 10 and 11 make engine
// effects of the demo particle system whose emitters the tests read back (parameters, emission),
// whose container matrices they compare, and which they end by hand.
// Numbers outside the list make none.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EffectFileFixtures.h"
#include "ResourceTestSupport.h"
#include "TestTextures.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/camera/AXCamera.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace effecttest {

inline constexpr int32_t kFireEffect = 10;
inline constexpr int32_t kSmokeEffect = 11;
inline constexpr int32_t kUnlistedEffect = 999;

class EffectServiceTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        restest::ResourceLoaderTest::SetUp();
        const std::string list = "<EffectPackList>\n"
                                 "  <Pack no=\"0\" path=\"effect/p000.ambrix\"><Eff number=\"10\"/><Eff number=\"11\"/></Pack>\n"
                                 "</EffectPackList>\n";
        writeFile(ambrix::kEffectPackageListPath, restest::bytesOf(list));
        writeResource("effect/p000.ambrix", container({{"010_fire", effectfixture::demoEffectFile()},
                                                       {"011_smoke", effectfixture::demoEffectFile()},
                                                       {"p000_shared.g1t", restest::bytesOf("shared")},
                                                       {"p000_mesh.bin", restest::bytesOf("mesh")}}));
        ASSERT_TRUE(ambrix::loadEffectPackageList(ambrix::kEffectPackageListPath));
        // The effect groups' display lists need a created device for their vertex buffers; the
        // tests record through the plain device's context.
        vxgl::setGraphicsDevice(m_graphics.get());
        ASSERT_TRUE(ambrix::startEffectService());
        vxgl::setGraphicsDevice(&m_device);
    }
    void TearDown() override {
        ambrix::stopEffectService();
        vxgl::setGraphicsDevice(nullptr);
        ambrix::releaseEffectPackageList();
        restest::ResourceLoaderTest::TearDown();
    }

    testsupport::TestGraphicsDevice m_graphics;
    vxgl::CDX11GraphicsDevice m_device;
    ambrix::AXCamera m_camera;
};

} // namespace effecttest
