/*
 * Draws two sides through the same rounds in one process and gathers their processor times and
 * outputs in one result, from which medians and byte differences are taken. The device has to be
 * open before shaders, surfaces or constants are made on it. Program bytes stay beside their
 * shader because binding constants reads the block layout from them again on each call. The round
 * loop knows nothing of programs: it only tells the frame callback which side to draw.
 */
#include "GpuBenchRounds.h"

#include "platform/gpu/GpuProgram.h"
#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <span>

namespace benchgpu {

using namespace platform::gpu;

BenchProgram benchProgram(GpuBenchDevice& gpu, uint32_t stage, std::vector<uint8_t> bytes) {
    BenchProgram p{std::move(bytes), nullptr};
    if (!p.bytes.empty())
        p.shader = gpu.program(stage, p.bytes);
    return p;
}

std::vector<uint8_t> embeddedProgram(const char* name) {
    const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    return {bytes.begin(), bytes.end()};
}

// A file that does not open yields no characters, and benchProgram then leaves the shader null
// without asking the device.
std::vector<uint8_t> otherBuildProgram(const std::string& folder, const char* name) {
    std::ifstream file(folder + "/" + name + ".ngpc", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

BenchSurface benchSurface(GpuBenchDevice& gpu, uint32_t width, uint32_t height, uint32_t format, uint32_t bind,
                          const void* texels, uint32_t pitch) {
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = format;
    desc.BindFlags = bind;
    const SubresourceData initial{texels, pitch, 0};
    BenchSurface s;
    s.texture = gpu.texture(desc, texels != nullptr ? &initial : nullptr);
    if (s.texture == nullptr)
        return s;
    if ((bind & kBindShaderResource) != 0)
        s.read = gpu.shaderResourceView(s.texture);
    if ((bind & kBindRenderTarget) != 0)
        s.target = gpu.renderTargetView(s.texture);
    // Both target kinds share one field, so a bind with both flags would end up holding the
    // depth-stencil view.
    if ((bind & kBindDepthStencil) != 0)
        s.target = gpu.depthStencilView(s.texture);
    if ((bind & kBindUnorderedAccess) != 0) {
        View* view = nullptr;
        gpu.device()->CreateUnorderedAccessView(s.texture, nullptr, &view);
        s.unordered = gpu.keep(view);
    }
    return s;
}

void bindConstantRows(GpuBenchDevice& gpu, int stage, const BenchProgram& program, const ConstantRows& rows) {
    ProgramImage image;
    readProgram(program.bytes.data(), program.bytes.size(), image);
    for (const ProgramConstantBuffer& block : image.constantBuffers) {
        std::vector<uint8_t> data((block.size + 15) / 16 * 16);
        for (const ProgramVariable& variable : block.variables) {
            // Rows are copied as raw float words; unlike programConstants, there is no '#' form
            // for integers.
            const auto row = rows.find(variable.name);
            if (row != rows.end())
                std::memcpy(data.data() + variable.offset, row->second.data(),
                            std::min<size_t>(row->second.size() * 4, variable.size));
        }
        uint32_t slot = ~0u;
        for (const ProgramResource& resource : image.resources)
            if (resource.type == kInputCBuffer && resource.name == block.name)
                slot = resource.bindPoint;
        BufferDesc desc;
        desc.ByteWidth = uint32_t(data.size());
        desc.BindFlags = kBindConstantBuffer;
        const SubresourceData initial{data.data(), 0, 0};
        Buffer* buffer = nullptr;
        gpu.device()->CreateBuffer(&desc, &initial, &buffer);
        if (stage == 5)
            gpu.context()->CSSetConstantBuffers(slot, 1, &buffer);
        else
            gpu.context()->SetConstantBuffers(stage, slot, 1, &buffer);
        // The buffer is not given to gpu.keep; dropping this reference after binding stops
        // per-frame calls from piling up buffers in the device's keeping.
        if (buffer != nullptr)
            buffer->Release();
    }
}

int openDeviceForOtherBuild(GpuBenchDevice& gpu, int argc, char** argv, const char* usage) {
    // Checked first, so a wrong command line gets the usage text without a device being opened.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return 2;
    }
    if (const std::string why = gpu.openDevice(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    return 0;
}

double processMs() {
    // This clock adds up the time of all the process's threads and leaves out waiting: two threads
    // busy for 10 ms add 20 ms.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

int environmentCount(const char* name, int fallback, int least) {
    const char* value = std::getenv(name);
    // Text that is not a number reads as 0, so with a least of 1 it gives 1. The fallback is
    // returned as it is, not raised to least.
    return value != nullptr ? std::max(std::atoi(value), least) : fallback;
}

// Call this before least() for the same side, since least() reads the front of the list sorted
// here. An even count takes the upper middle: the third smallest of four.
double SideBySide::median(int side) {
    std::vector<double>& sorted = times[side];
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
}

bool drawSideBySide(int rounds, int frames, const std::function<bool(int side)>& frame,
                    const std::function<std::vector<uint8_t>()>& output, SideBySide& out) {
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            // Swapping the order each round keeps either side from always running on what the
            // other left warm.
            const int side = round % 2 != 0 ? 1 - k : k;
            const double start = processMs();
            for (int f = 0; f < frames; ++f)
                if (!frame(side))
                    return false;
            // Read before output() is called, so fetching the result is not timed. The division
            // needs frames to be at least 1.
            const double each = (processMs() - start) / frames;
            // Round 0 only warms up, so 5 rounds give 4 times a side and a single round gives
            // none.
            if (round > 0)
                out.times[side].push_back(each);
            if (out.bytes[side].empty())
                out.bytes[side] = output();
        }
    return true;
}

// Bytes past the shorter input are not counted, and an empty input gives zero differences, so
// equal lengths must be checked separately.
ByteDifference compareBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ByteDifference difference;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            ++difference.differing;
            difference.widest = std::max(difference.widest, std::abs(int(a[i]) - int(b[i])));
        }
    return difference;
}

} // namespace benchgpu
