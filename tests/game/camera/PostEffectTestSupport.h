// A loaded post-effect pack for the game's post effects: each package declares the parameters a
// test names (float counts; 0 for a texture slot), so a test reads back what an effect uploaded.
// Also installs the three shared render targets and a depth target, and clears the post-effect
// services before and after.
#pragma once

#include "TestTextures.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ambrix/render/PostEffectPack.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "camera/effect/PostEffectServices.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace testsupport {

class PostEffectPackFixture {
public:
    using Params = std::vector<std::pair<std::string, uint32_t>>;

    PostEffectPackFixture() {
        vxgl::CDX11Texture* targets[ambrix::kSharedRenderTargets] = {target0.get(), target1.get(), target2.get()};
        ambrix::setSharedRenderTargets(targets, depth.get());
        setPostEffectServices({});
    }
    ~PostEffectPackFixture() {
        ambrix::setPostEffectPack({});
        vxgl::CDX11Texture* none[ambrix::kSharedRenderTargets] = {};
        ambrix::setSharedRenderTargets(none, nullptr);
        setPostEffectServices({});
    }
    PostEffectPackFixture(const PostEffectPackFixture&) = delete;
    PostEffectPackFixture& operator=(const PostEffectPackFixture&) = delete;

    // Declares a package; install() makes the pack of every package declared so far.
    void add(const char* file, const Params& params) {
        auto package = std::make_unique<vxgl::CPostEffect>(file);
        for (const auto& [name, count] : params)
            package->getParameterInstance(0)->declare(name, count);
        m_packages.emplace_back(file, std::move(package));
    }
    void install() {
        std::vector<ambrix::PostEffectPackEntry> entries;
        for (const auto& [file, package] : m_packages)
            entries.push_back({file, package.get()});
        ambrix::setPostEffectPack(std::move(entries));
    }
    // What a package's parameter holds; empty when either is missing.
    std::vector<float> values(const std::string& file, const char* name) const {
        for (const auto& [packageFile, package] : m_packages) {
            if (packageFile != file)
                continue;
            const std::vector<float>* held = package->getParameterInstance(0)->getValues(name);
            return held != nullptr ? *held : std::vector<float>();
        }
        return {};
    }
    const vxgl::CDX11Texture* texture(const std::string& file, const char* name) const {
        for (const auto& [packageFile, package] : m_packages)
            if (packageFile == file)
                return package->getParameterInstance(0)->getTexture(name);
        return nullptr;
    }

    testsupport::TestTexture target0{64, 64}, target1{64, 64}, target2{64, 64}, depth{64, 64};

private:
    std::vector<std::pair<std::string, std::unique_ptr<vxgl::CPostEffect>>> m_packages;
};

} // namespace testsupport
