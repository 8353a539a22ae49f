// Test accessories whose creator reports the sizes a test asks for and whose every operation is
// written to a shared call log ("name.operation"), with switches to refuse begin or attach, fail
// construction, answer a shared table or add parameter rows.
#pragma once

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

#include <new>
#include <string>
#include <vector>

namespace accessorytest {

// A test sets up a creator, which builds accessories in memory handed to it; each accessory keeps
// a pointer back to its creator and consults it on later calls. The switches therefore live in the
// creator, and changing one affects accessories already built. Log entries go through note, which
// prefixes the creator's name, so several creators can share one log and a test can check the
// order across them. The creator, and the log if set, must outlive the accessories, because even
// the destructor writes an entry.
class RecordingCreator;

class RecordingAccessory final : public vxgl::CShaderAccessory {
public:
    explicit RecordingAccessory(RecordingCreator* creator);
    ~RecordingAccessory() override;
    const vxgl::S_PARAM_SET_DESC* chainParameterDescription(const vxgl::S_PARAM_SET_DESC* description) override;
    vxgl::CShaderParamBlock* getSharedParameterTable(vxgl::IMemoryAllocator* allocator) override;
    bool onAttach(vxgl::CShader*) override;
    bool begin(vxgl::CShader*) override;
    void end(vxgl::CShader*) override { note("end"); }
    void applyTextures(vxgl::CShader*) override { note("apply"); }
    void onTextureSlotsRegistered(vxgl::CShader*) override { note("registered"); }
    void setTexture(int32_t kind, const vxgl::S_TEXTURE_DATA*, vxgl::CResource*, vxgl::CShader*) override {
        note("setTexture(" + std::to_string(kind) + ")");
    }
    void note(const std::string& what);

    RecordingCreator* creator;
    // Handed to chainRows when rows are added; as a member it lives as long as the accessory, not
    // just for one call.
    vxgl::S_PARAM_SET_DESC own{};
};

class RecordingCreator final : public vxgl::CShaderAccessoryCreator {
public:
    // The size is reported as given and never checked; construct needs room for a whole
    // RecordingAccessory, which kRecordingAccessoryBytes provides.
    RecordingCreator(const char* name, uint32_t size, std::vector<std::string>* log, uint32_t rows = 0)
        : vxgl::CShaderAccessoryCreator(name), size(size), rows(rows), log(log) {}
    uint32_t getParameterSize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override { return rows; }
    uint32_t getAccessorySize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override { return size; }
    vxgl::CShaderAccessory* construct(void* memory, const vxgl::S_SHADER_ACCESSORY_RECORD*,
                                      const vxgl::CShaderFile*) override {
        // Leaves before the accessory exists, so a failed construction logs neither "construct"
        // nor "destroy".
        if (failConstruct)
            return nullptr;
        return new (memory) RecordingAccessory(this);
    }

    uint32_t size;
    uint32_t rows;
    std::vector<std::string>* log;
    bool failConstruct = false;
    bool refuseBegin = false;
    bool refuseAttach = false;
    // Returned as is by getSharedParameterTable and not released here, so the test keeps
    // ownership.
    vxgl::CShaderParamBlock* shared = nullptr;
    const vxgl::S_PARAM_ROW_DESC* rowTable = nullptr;
};

inline RecordingAccessory::RecordingAccessory(RecordingCreator* c) : creator(c) {
    note("construct");
}
inline RecordingAccessory::~RecordingAccessory() {
    note("destroy");
}
inline void RecordingAccessory::note(const std::string& what) {
    // A null log turns recording off; otherwise a creator named "a" yields entries such as
    // "a.begin".
    if (creator->log != nullptr)
        creator->log->push_back(std::string(creator->getName()) + "." + what);
}
inline const vxgl::S_PARAM_SET_DESC*
RecordingAccessory::chainParameterDescription(const vxgl::S_PARAM_SET_DESC* description) {
    // With no rows to add, the incoming description passes through and own stays untouched.
    if (creator->rows == 0)
        return description;
    return chainRows(own, description, creator->rows, creator->rowTable);
}
inline vxgl::CShaderParamBlock* RecordingAccessory::getSharedParameterTable(vxgl::IMemoryAllocator*) {
    return creator->shared;
}
inline bool RecordingAccessory::onAttach(vxgl::CShader*) {
    // Logged before the answer, so a refused attach still appears in the log; begin does the same.
    note("attach");
    return !creator->refuseAttach;
}
inline bool RecordingAccessory::begin(vxgl::CShader*) {
    note("begin");
    return !creator->refuseBegin;
}

// Room for a recording accessory, rounded the way the chain places them.
inline constexpr uint32_t kRecordingAccessoryBytes = uint32_t(vxgl::roundAccessorySize(sizeof(RecordingAccessory)));

} // namespace accessorytest
