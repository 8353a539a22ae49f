// A loaded post-effect pack for the game's post effects: each package declares the parameters a
// test names (float counts; 0 for an input texture), so a test reads back what an effect wrote
// into the pack's container. Also installs the three shared render targets and a depth target,
// and clears the post-effect services before and after.
#pragma once

#include "PostEffectRuntime.h"
#include "TestTextures.h"
#include <string>
#include <utility>
#include <vector>

#include "ambrix/render/PostEffectPack.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "camera/effect/PostEffectServices.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"

namespace testsupport {

class PostEffectPackFixture {
public:
    using Params = std::vector<std::pair<std::string, uint32_t>>;

    PostEffectPackFixture() {
        vxgl::CDX11Texture* targets[3] = {target0.get(), target1.get(), target2.get()};
        ambrix::setSceneRenderTargets(targets, 3, depth.get());
        setPostEffectServices({});
    }
    ~PostEffectPackFixture() {
        ambrix::setPostEffectPack({});
        ambrix::setSceneRenderTargets(nullptr, 0, nullptr);
        setPostEffectServices({});
    }
    PostEffectPackFixture(const PostEffectPackFixture&) = delete;
    PostEffectPackFixture& operator=(const PostEffectPackFixture&) = delete;

    // Declares a package of that many techniques (copies of the first); install() makes the pack of
    // every package declared so far.
    void add(const char* file, const Params& params, uint32_t techniques = 1) {
        posteffectfile::PackageDesc desc = packageWithParameters(params);
        for (uint32_t t = 1; t < techniques; ++t)
            desc.techniques.push_back(desc.techniques[0]);
        m_packages.emplace_back(file, runtime.keep(desc));
    }
    // Declares a package described by hand.
    void addDesc(const char* file, const posteffectfile::PackageDesc& desc) {
        m_packages.emplace_back(file, runtime.keep(desc));
    }
    void install() {
        std::vector<ambrix::PostEffectPackEntry> entries;
        for (const auto& [file, package] : m_packages)
            entries.push_back({file, package, nullptr});
        ambrix::setPostEffectPack(std::move(entries));
    }
    // What the pack's container of a package holds for a parameter; empty when either is missing.
    std::vector<float> values(const std::string& file, const char* name) const {
        const vxgl::CPostEffectParamContainer* container = ambrix::findPostEffectParametersInPack(file.c_str());
        uint32_t size = 0;
        const void* held = container != nullptr ? container->getValue(name, &size, nullptr, nullptr) : nullptr;
        if (held == nullptr)
            return {};
        std::vector<float> floats(size / sizeof(float));
        std::memcpy(floats.data(), held, floats.size() * sizeof(float));
        return floats;
    }
    const vxgl::CDX11Texture* texture(const std::string& file, const char* name) const {
        const vxgl::CPostEffectParamContainer* container = ambrix::findPostEffectParametersInPack(file.c_str());
        return container != nullptr ? container->getTextureAt(container->getParameterIndex(name)) : nullptr;
    }
    vxgl::CPostEffect* effect(const std::string& file) const { return ambrix::findPostEffect(file.c_str()); }

    PostEffectRuntime runtime;
    // The size of the test device's frame, whose depth the post pass draws with.
    testsupport::TestTexture target0{64, 32}, target1{64, 32}, target2{64, 32}, depth{64, 32};

private:
    std::vector<std::pair<std::string, vxgl::CPostEffect*>> m_packages;
};

} // namespace testsupport
