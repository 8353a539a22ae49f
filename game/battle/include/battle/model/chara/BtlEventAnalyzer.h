// The analyser a skill action hands the event manager while its effect file is read: it counts the
// file's hit-dealing marker commands, which become the hit count of the action's hit sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "event/EventAnalyzer.h"

class Chara;

class BtlEventAnalyzer final : public EventAnalyzer {
public:
    static constexpr uint32_t kSetMarker = 0x73000001u;

    // What a character reference of the file names: the model, or null.
    using ModelOf = std::function<Chara*(int32_t number)>;

    explicit BtlEventAnalyzer(ModelOf modelOf) : m_modelOf(std::move(modelOf)) {}

    // Markers of kind 0 (a hit of the user) and 4 (a hit of a created weapon) count.
    void analyzeCommand(const EventCmdArgList& cmd) override;
    // The model the reference names, as the analyser was given it (null without).
    Chara* getCharaModel(int32_t number) const override;
    int32_t getCount() const { return m_count; }

private:
    int32_t m_count = 0;
    ModelOf m_modelOf;
};
