// Which cloth pieces and swing-bone chains a character switches on or off while a motion plays:
// per base model (CHARA_BASE_ index of the file's name) and per motion (MOTION_ index), ten cloth
// and ten swing numbers each to enable and to disable. Read from every ".xml" file of the plain
// folder "Saves/chara/dynamics_validity"; a caller creates and loads the table before asking it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ambrix/core/AXSingleton.h"

// enable cloth [10], disable cloth [10], enable swing [10], disable swing [10]; -1 unset.
inline constexpr int32_t kDynamicsSlots = 10;
using DynamicsMotionValues = std::array<int32_t, 4 * kDynamicsSlots>;
using DynamicsMotionMap = std::map<int32_t, DynamicsMotionValues>;

class DynamicsValidityXml : public ambrix::AXSingleton<DynamicsValidityXml> {
public:
    static constexpr const char* kFolder = "Saves/chara/dynamics_validity";
    static constexpr int32_t kNotListed = 0;
    static constexpr int32_t kEnabled = 1;
    static constexpr int32_t kDisabled = 2;

    // The table, created empty when it does not exist yet; null only when no memory is left.
    static DynamicsValidityXml* createInstance();
    static void releaseInstance();

    DynamicsValidityXml() = default;
    ~DynamicsValidityXml() override = default;

    // Reads every file of the folder again; a file whose name is no base model files its motions
    // under -1, and a later file of the same base writes into the same map. Answers true.
    bool load();
    // Parses one file's text into the base model's map (created when missing): each record
    // overwrites its motion's values, so a later record of the same motion wins. False, the map
    // left as it was, when the text does not parse.
    bool parseFile(int32_t baseModel, const void* text, uint64_t length, const char* name = "(text)");
    void release() { m_models.clear(); }

    const DynamicsMotionMap* findModel(int32_t baseModel) const;
    static const DynamicsMotionValues* findMotion(const DynamicsMotionMap* map, int32_t motion);
    // 1 enabled, 2 disabled, 0 not listed: the first slot i (0..9) whose enable or disable entry
    // holds the number decides, enable before disable. Numbers below 0 answer 0 (unset slots hold
    // -1 and must not match).
    static int32_t clothValidity(const DynamicsMotionValues& values, int32_t clothNumber);
    static int32_t swingValidity(const DynamicsMotionValues& values, int32_t swingNumber);

    size_t getModelCount() const { return m_models.size(); }

private:
    std::map<int32_t, std::unique_ptr<DynamicsMotionMap>> m_models;
};
