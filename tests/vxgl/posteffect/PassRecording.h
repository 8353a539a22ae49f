// What post-effect passes record: the commands between two cursor positions of the recording
// context, read back through the display-list disassembler, and a fixture with a post-effect
// system over a 1280 x 720 back buffer.
#pragma once

#include "DisplayListText.h"
#include "PostEffectRuntime.h"
#include "PostEffectWriter.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace passtest {

// One disassembled command: its name, its high operand field and its further words.
struct Command {
    std::string name;
    uint32_t high = 0;
    std::vector<uint32_t> words;
    float floatAt(size_t i) const {
        float value = 0.0f;
        std::memcpy(&value, &words.at(i), sizeof value);
        return value;
    }
};

inline std::vector<Command> disassemble(const uint32_t* from, const uint32_t* to) {
    std::istringstream lines(testsupport::disassembleDisplayList(from, to));
    std::vector<Command> commands;
    for (std::string line; std::getline(lines, line);) {
        Command command;
        const size_t nameEnd = line.find_first_of(" (");
        command.name = line.substr(0, nameEnd);
        size_t at = nameEnd;
        if (at != std::string::npos && line[at] == '(') {
            command.high = uint32_t(std::strtoul(line.c_str() + at + 1, nullptr, 16));
            at = line.find(')', at) + 1;
        }
        std::istringstream rest(at != std::string::npos && at < line.size() ? line.substr(at) : std::string());
        for (std::string word; rest >> word;)
            command.words.push_back(uint32_t(std::strtoul(word.c_str(), nullptr, 16)));
        commands.push_back(command);
    }
    return commands;
}

inline std::vector<Command> only(const std::vector<Command>& commands, const std::string& name) {
    std::vector<Command> found;
    for (const Command& command : commands)
        if (command.name == name)
            found.push_back(command);
    return found;
}

// The commands recorded on the context since construction (or the last take). The display list
// starts over first, so a long recording does not wrap over its own beginning.
class Recording {
public:
    explicit Recording(vxgl::CDX11SynergisticGraphicsContext* context)
        : m_context(context), m_from((context->resetDisplayList(), context->getCursor())) {}
    std::vector<Command> take() {
        std::vector<Command> commands = disassemble(m_from, m_context->getCursor());
        m_from = m_context->getCursor();
        return commands;
    }

private:
    vxgl::CDX11SynergisticGraphicsContext* m_context;
    const uint32_t* m_from;
};

class PassFixture : public testing::Test {
protected:
    void SetUp() override {
        m_baseline = platform::gpu::liveResourceObjects();
        m_runtime = new testsupport::PostEffectRuntime();
        ASSERT_NE(m_runtime->system, nullptr);
        m_runtime->device->setBackBuffer(1280, 720, 28);
    }
    void TearDown() override {
        // The dispatcher may still replay segments that push the targets below: it finishes
        // before they go.
        if (m_runtime != nullptr && m_runtime->device != nullptr)
            m_runtime->device->waitDispatcherFinished();
        for (vxgl::CDX11Texture* texture : m_made)
            texture->release();
        delete m_runtime;
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << "device objects left alive";
    }
    vxgl::CPostEffect* load(const posteffectfile::PackageDesc& desc, const vxgl::S_PE_SIZE* size = nullptr) {
        return m_runtime->keep(desc, size);
    }
    vxgl::CDX11GraphicsDevice* device() const { return m_runtime->device; }
    // A render target kept until the test ends.
    vxgl::CDX11Texture* target(uint32_t width, uint32_t height, int32_t format = 1) {
        vxgl::CDX11Texture* made = device()->createRenderTarget(width, height, 1, format, 0, 0);
        if (made != nullptr)
            m_made.push_back(made);
        return made;
    }
    // Runs technique of the effect on the scene picture and answers what it recorded.
    std::vector<Command> run(vxgl::CPostEffect* effect, int32_t technique = 0,
                             vxgl::CPostEffectParamContainer* container = nullptr) {
        Recording recording(device());
        vxgl::CDX11Texture* scene = m_scene != nullptr ? m_scene : (m_scene = target(64, 32));
        EXPECT_TRUE(effect->render(scene, technique, container));
        return recording.take();
    }

    testsupport::PostEffectRuntime* m_runtime = nullptr;
    vxgl::CDX11Texture* m_scene = nullptr;
    std::vector<vxgl::CDX11Texture*> m_made;
    int64_t m_baseline = 0;
};

} // namespace passtest
