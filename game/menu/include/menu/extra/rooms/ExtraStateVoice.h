// The extras voice room: the voice page lists the voice tracks, and deciding one plays it through
// the BGM stream. Entering fades the playing BGM out; leaving stops the track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraStateBase.h"

class ExtraStateVoice final : public ExtraStateBase {
public:
    static constexpr int32_t kVisibleRows = 12;
    static constexpr float kEnterFade = 0.5f;
    static constexpr int kButtonDecide = 1;
    static constexpr int32_t kDecideCaptionId = 0x200014; // STR_EXTRA_DEFINE_019

    explicit ExtraStateVoice(ExtraCore* core);
    ~ExtraStateVoice() override;

    bool update(float dt) override;

    const std::vector<ExtraEntry>& getEntries() const { return m_entries; }
    bool isActive() const { return m_active; }

private:
    std::vector<ExtraEntry> m_entries;
    bool m_active = true;
};
