// The framework's scene targets for a test's scope: three colour targets (or as many as asked) and
// a depth target of the test device's frame size (64 x 32), made on the device and installed in the
// scene target table, which is emptied again at the end of the scope.
#pragma once

#include <vector>
#include <cstdint>

#include "ambrix/render/SharedRenderTargets.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"

namespace testsupport {

class SceneTargets {
public:
    static constexpr int32_t kDepthFormat = 2;

    explicit SceneTargets(vxgl::CDX11GraphicsDevice* device, size_t colours = 3) : m_colours(colours) {
        for (vxgl::CDX11Texture*& target : m_colours)
            target = device->createRenderTarget(64, 32, 1, 1, 0, 0);
        m_depth = device->createRenderTarget(64, 32, 1, kDepthFormat, 0, 0);
        ambrix::setSceneRenderTargets(m_colours.data(), int32_t(m_colours.size()), m_depth);
    }
    ~SceneTargets() {
        ambrix::setSceneRenderTargets(nullptr, 0, nullptr);
        for (vxgl::CDX11Texture* target : m_colours)
            if (target != nullptr)
                target->release();
        if (m_depth != nullptr)
            m_depth->release();
    }
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

private:
    std::vector<vxgl::CDX11Texture*> m_colours;
    vxgl::CDX11Texture* m_depth = nullptr;
};

} // namespace testsupport
