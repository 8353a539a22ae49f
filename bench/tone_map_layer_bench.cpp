// The scene chain's in-focus technique without the star (the field's) against its form that loads
// the effect layer as a storage image, drawn in turn in one process at 1280x720 on the seam's
// Vulkan executor: the demo scene package, a scene of packed 11-11-10 floats made for unordered
// access (scene target 0's), an effect layer of four half floats made for unordered access (the
// full-size effect surface's), bloom, curve and gamma set. Each frame is one run of the chain into
// an 8-bit target, presented, and one texel of it copied back and waited for; old and new frames
// alternate, the order swapped every round. Both draw the same passes but for the tone map's
// program, so the difference between them is the program's. Before timing, the two pictures are
// compared byte for byte ("bytes_differing", "largest_difference"). Counters: the median wall time
// of a frame of each (old_ms, new_ms), their ratio, and the median processor time of the process a
// frame (old_cpu_ms, new_cpu_ms). Argument 1 draws the tone map's pass alone; arguments 2 and 3
// the same of the glow chain (the battle's) and its form over a storage layer, over an 8-bit
// scene (the post chain's source there). Argument 4 draws the present: the base package's filtered
// copy (technique 0) against its copy that loads each pixel's texel (technique 1), from the same
// 8-bit scene into a target of its size. Argument 5 draws the field's chain (technique 5) against
// its copy whose row and column filters read their levels through sampler records of their own
// at point filtering (the filters load their taps as texels, so the filter is not read).
// Argument 6 draws the field's chain (technique 5) with the blur's sum as its five additive fills
// against the same chain with the sum as one draw of the level-sum program.
// The pictures compared hold the target and, for the scene packages, the gathered bloom, whose
// differences the tone map's 8 bits can hide. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 tone_map_layer_bench
#include <benchmark/benchmark.h>

#include "PostEffectRuntime.h"
#include "PostEffectWriter.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectFunctorMGF.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;
constexpr int32_t kHalfFloatFormat = 12, kColourFormat = 1;
// The lit scene's format (packed 11-11-10 float), made for unordered access as scene target 0 is.
constexpr int32_t kSceneFormat = 107;
// The in-focus chain without the star and its storage-layer form; the glow chain and its form.
constexpr int32_t kToneMapOld = 3, kToneMapNew = 5, kGlowOld = 0, kGlowNew = 1;
// The base package's filtered copy and its texel copy.
constexpr int32_t kPresentOld = 0, kPresentNew = 1;
// The scene packages' gathered bloom (texBloom).
constexpr int32_t kBloomTexture = 6;
// The field's chain and its copy with the filters' point sampler records, appended (argument 5).
constexpr int32_t kPointFilters = 6;

uint16_t halfBits(float value) {
    if (value == 0.0f)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(value), &exponent);
    const uint32_t fraction = uint32_t(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    return uint16_t((value < 0.0f ? 0x8000u : 0u) | ((uint32_t(exponent - 1 + 15) << 10) + fraction));
}

// Three non-negative values packed as 11-11-10 floats (their half floats' top bits).
uint32_t packedFloats(float r, float g, float b) {
    return uint32_t(halfBits(r) >> 4 & 0x7FF) | uint32_t(halfBits(g) >> 4 & 0x7FF) << 11 |
           uint32_t(halfBits(b) >> 5 & 0x3FF) << 22;
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class Chain {
public:
    // glow: the glow chain (the battle's) in place of the tone map's; alone: the last step alone,
    // without the chain before it; present: the base package's copies in place of either;
    // pointFilters: the field's chain against its copy with the filters' own point records.
    // oneDrawSum: the field's chain twice, its blur summing by fills and in one draw.
    Chain(bool glow, bool alone, bool present = false, bool pointFilters = false, bool oneDrawSum = false)
        : oldTechnique(pointFilters || oneDrawSum ? kToneMapNew : present ? kPresentOld : glow ? kGlowOld : kToneMapOld),
          newTechnique(pointFilters ? kPointFilters : oneDrawSum ? kToneMapNew : present ? kPresentNew : glow ? kGlowNew : kToneMapNew),
          bloomKey(present ? -1 : kBloomTexture) {
        glow = glow || present;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            return;
        setenv("NERITH_GPU", "vulkan", 1);
        unsetenv("NERITH_GPU_RENDER_FRAMES");
        runtime = std::make_unique<testsupport::PostEffectRuntime>(kWidth, kHeight);
        if (runtime->system == nullptr) {
            why = "no post-effect system";
            return;
        }
        vxgl::CDX11GraphicsDevice* device = runtime->device;
        // The glow reads the post chain's source (8-bit, as the back buffer).
        scene = glow ? device->createRenderTarget(kWidth, kHeight, 1, kColourFormat, 0, 0)
                     : device->createRenderTargetEx(kWidth, kHeight, 1, kSceneFormat, 0, 0, true, 0, false);
        layer = device->createRenderTargetEx(kWidth, kHeight, 1, kHalfFloatFormat, 0, 0, true, 0, false);
        target = device->createRenderTarget(kWidth, kHeight, 1, kColourFormat, 0, 0);
        posteffectfile::PackageDesc package = present ? posteffectfile::presentPackage() : posteffectfile::scenePackage(!glow);
        if (package.techniques.size() <= size_t(pointFilters ? oldTechnique : newTechnique)) {
            why = "the package has no storage-layer technique";
            return;
        }
        if (pointFilters) {
            // Each filter's sampler record copied with both filter fields at point, and the copy
            // bound in the pass in place of the shared one (the gather keeps the filtered record
            // of the level it shares with the row filter).
            posteffectfile::Technique copy = package.techniques[size_t(oldTechnique)];
            for (posteffectfile::Pass& pass : copy.passes)
                if (pass.name == "BlurA" || pass.name == "BlurB") {
                    posteffectfile::Sampler own = package.samplers[pass.samplers[0]];
                    own.filters[0] = own.filters[1] = 0;
                    pass.samplers[0] = uint32_t(package.samplers.size());
                    package.samplers.push_back(own);
                }
            package.techniques.push_back(copy);
        }
        if (alone) {
            // The two last steps alone, as their techniques (the bloom's target as the
            // package makes it, undrawn).
            for (int32_t t : {oldTechnique, newTechnique})
                package.techniques[size_t(t)].passes = {package.techniques[size_t(t)].passes.back()};
        }
        effect = runtime->keep(package);
        if (scene == nullptr || layer == nullptr || target == nullptr || effect == nullptr) {
            why = "the chain cannot be made";
            return;
        }
        // A field-like scene (colours up to 3, a bright corner) and a layer mostly at its clear
        // (black, alpha 1) with effects over a fifth of it.
        std::vector<uint32_t> packed(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool bright = x > kWidth * 3 / 4 && y < kHeight / 4;
                packed[size_t(y) * kWidth + x] = packedFloats((bright ? 2.0f : 0.2f) + float((x * 7 + y * 3) % 61) / 80.0f,
                                                              0.15f + float((x * 5 + y * 11) % 53) / 70.0f,
                                                              0.1f + float((x * 3 + y * 13) % 47) / 90.0f);
            }
        if (glow) {
            // The same colours in 8 bits, blue first, the bright corner at white.
            for (uint32_t& texel : packed)
                texel = 0xFF000000u | uint32_t(std::min(255u, (texel & 0x7FFu) >> 2)) << 16 |
                        uint32_t(std::min(255u, (texel >> 11 & 0x7FFu) >> 2)) << 8 |
                        uint32_t(std::min(255u, (texel >> 22 & 0x3FFu) >> 1));
        }
        upload(scene, packed.data(), 4);
        std::vector<uint16_t> texels(size_t(kWidth) * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint16_t* t = &texels[(size_t(y) * kWidth + x) * 4];
                const bool covered = (x / 32 + y / 32) % 5 == 0;
                t[0] = halfBits(covered ? float(x % 29) / 40.0f : 0.0f);
                t[1] = halfBits(covered ? float(y % 23) / 35.0f : 0.0f);
                t[2] = halfBits(covered ? 0.3f : 0.0f);
                t[3] = halfBits(covered ? 0.25f + float((x + y) % 17) / 30.0f : 1.0f);
            }
        upload(layer, texels.data(), 8);
        container = effect->createParamContainer(0);
        const float aperture = 0.0f, bloom = 0.4f, gamma = 1.0f / 2.2f, curve[2] = {1.15f, 0.87f};
        container->setTexture("texEffectScene", layer);
        container->setValue("fAperture", &aperture, 4);
        container->setValue("fBloomWeight", &bloom, 4);
        container->setValue("fGamma", &gamma, 4);
        container->setValue("g_vSimHDRParams", curve, 8);
        // The battle's glow values.
        const float threshold = 0.5f, rate = 1.0f;
        container->setValue("fHdrThreshold", &threshold, 4);
        container->setValue("fGlowAddRate", &rate, 4);
        ready = true;
    }
    ~Chain() {
        if (runtime != nullptr && runtime->device != nullptr)
            runtime->device->waitDispatcherFinished();
        if (container != nullptr)
            container->release();
        if (readBack != nullptr)
            readBack->Release();
        for (vxgl::CDX11Texture* texture : {scene, layer, target})
            if (texture != nullptr)
                texture->release();
    }

    // Whether every blur of the package sums its levels in one draw (else by additive fills).
    void sumInOneDraw(bool on) {
        for (uint32_t t = 0; t < effect->getTechniqueCount(); ++t) {
            vxgl::S_PE_TECHNIQUE_DESC desc;
            if (!effect->getTechniqueDesc(t, &desc))
                continue;
            for (uint32_t p = 0; p < desc.passCount; ++p)
                if (auto* blur = dynamic_cast<vxgl::CPostEffectFunctorMGF*>(effect->getFunctor(int32_t(t), int32_t(p))))
                    blur->setSumInOneDraw(on);
        }
    }

    // One frame of the technique; false when it did not draw.
    bool frame(int32_t technique) {
        vxgl::CDX11GraphicsDevice* device = runtime->device;
        vxgl::CDX11Surface* surface = target->getSurface(0);
        if (!device->beginFrame())
            return false;
        if (!device->pushColorTargets(&surface, 1, true, vxgl::CLEAR_COLOR, 0)) {
            device->endFrame();
            return false;
        }
        const bool rendered = effect->render(scene, technique, container);
        device->popRenderTargets(0);
        device->endFrame();
        device->present();
        device->waitDispatcherFinished();
        return rendered && readTexel();
    }
    std::vector<uint8_t> picture(int32_t technique) {
        if (!frame(technique))
            return {};
        platform::gpu::GpuTest gpu(runtime->device->getGpuDevice());
        std::vector<uint8_t> bytes = gpu.subresourceBytes(target->getData().resource, 0);
        // The gathered bloom as well, whose differences the tone map's 8 bits can hide.
        vxgl::CDX11Texture* bloom = bloomKey >= 0 ? effect->getTextureList()->findTexture(bloomKey) : nullptr;
        if (bloom != nullptr) {
            const std::vector<uint8_t> more = gpu.subresourceBytes(bloom->getData().resource, 0);
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        return bytes;
    }

    const int32_t oldTechnique, newTechnique;
    // The scene packages' gathered bloom; none in the present's.
    const int32_t bloomKey;
    std::string why;
    bool ready = false;

private:
    // One texel of the target copied back and waited for: the frame's work has then run on the
    // device (a present alone lets it run on into the next frame's timing).
    bool readTexel() {
        using namespace platform::gpu;
        auto* texture = dynamic_cast<Texture2D*>(target->getData().resource);
        DeviceContext* immediate = nullptr;
        runtime->device->getGpuDevice()->GetImmediateContext(&immediate);
        if (texture == nullptr || immediate == nullptr)
            return false;
        if (readBack == nullptr) {
            Texture2DDesc desc = texture->GetDesc();
            desc.Width = desc.Height = 1;
            desc.Usage = kUsageStaging;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = kCpuAccessRead;
            desc.MiscFlags = 0;
            runtime->device->getGpuDevice()->CreateTexture2D(&desc, nullptr, &readBack);
        }
        bool read = false;
        if (readBack != nullptr) {
            const Box corner{kWidth / 2, kHeight / 2, 0, kWidth / 2 + 1, kHeight / 2 + 1, 1};
            immediate->CopySubresourceRegion(readBack, 0, 0, 0, 0, texture, 0, &corner);
            immediate->Flush();
            MappedSubresource mapped;
            read = immediate->Map(readBack, 0, kMapRead, 0, &mapped) == kOk;
            if (read)
                immediate->Unmap(readBack, 0);
        }
        immediate->Release();
        return read;
    }

    void upload(vxgl::CDX11Texture* texture, const void* bytes, uint32_t texelBytes) {
        platform::gpu::DeviceContext* immediate = nullptr;
        runtime->device->getGpuDevice()->GetImmediateContext(&immediate);
        immediate->UpdateSubresource(texture->getData().resource, 0, nullptr, bytes, kWidth * texelBytes, 0);
        immediate->Release();
    }

    std::unique_ptr<testsupport::PostEffectRuntime> runtime;
    vxgl::CDX11Texture *scene = nullptr, *layer = nullptr, *target = nullptr;
    vxgl::CPostEffect* effect = nullptr;
    vxgl::CPostEffectParamContainer* container = nullptr;
    platform::gpu::Texture2D* readBack = nullptr;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_ToneMapLayerRead(benchmark::State& state) {
    const int64_t arg = state.range(0);
    Chain chain(arg >= 2 && arg <= 4, arg == 1 || arg == 3, arg == 4, arg == 5, arg == 6);
    const int32_t oldTechnique = chain.oldTechnique, newTechnique = chain.newTechnique;
    if (!chain.ready) {
        state.SkipWithError(chain.why.c_str());
        return;
    }
    // Argument 6: the same technique, its sum drawn the old way (additive fills) or the new.
    const bool sumVariant = arg == 6;
    auto draw = [&](bool isNew, auto&& how) {
        if (sumVariant)
            chain.sumInOneDraw(isNew);
        return how(isNew ? newTechnique : oldTechnique);
    };
    const std::vector<uint8_t> oldPicture = draw(false, [&](int32_t t) { return chain.picture(t); }),
                               newPicture = draw(true, [&](int32_t t) { return chain.picture(t); });
    if (oldPicture.empty() || oldPicture.size() != newPicture.size()) {
        state.SkipWithError("a technique did not draw");
        return;
    }
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < oldPicture.size(); ++i) {
        differing += oldPicture[i] != newPicture[i] ? 1 : 0;
        largest = std::max(largest, std::abs(int(oldPicture[i]) - int(newPicture[i])));
    }
    std::vector<double> oldWall, newWall, oldCpu, newCpu;
    bool newFirst = false;
    for (auto _ : state) {
        for (bool isNew : {newFirst, !newFirst}) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processSeconds();
            if (!draw(isNew, [&](int32_t t) { return chain.frame(t); })) {
                state.SkipWithError("a frame did not draw");
                return;
            }
            const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const double cpu = (processSeconds() - cpuStart) * 1000.0;
            (isNew ? newWall : oldWall).push_back(wall);
            (isNew ? newCpu : oldCpu).push_back(cpu);
        }
        newFirst = !newFirst;
    }
    state.counters["bytes_differing"] = double(differing);
    state.counters["largest_difference"] = double(largest);
    state.counters["old_ms"] = median(oldWall);
    state.counters["new_ms"] = median(newWall);
    state.counters["new_over_old"] = median(newWall) / median(oldWall);
    state.counters["old_cpu_ms"] = median(oldCpu);
    state.counters["new_cpu_ms"] = median(newCpu);
    state.counters["cpu_new_over_old"] = median(newCpu) / median(oldCpu);
}
// Argument 0: the tone map's whole chain; 1: the tone map's pass alone; 2 and 3: the same of the
// glow; 4: the present; 5: the field's chain with the filters' point records; 6: the field's
// chain with its blur's sum in one draw.
BENCHMARK(BM_ToneMapLayerRead)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

} // namespace

BENCHMARK_MAIN();
