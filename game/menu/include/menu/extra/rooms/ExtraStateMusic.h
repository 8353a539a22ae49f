// The extras music room: the music page lists the music entries; deciding one previews its BGM a
// short moment later (a BGM that already plays is faded out first and starts again), moving the
// cursor shows the entry's name and description, SQUARE fades the playing BGM out. Leaving with a
// preview still pending starts it at once, fading in over what was left of the delay; leaving
// with nothing playing resumes the last BGM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraStateBase.h"

class ExtraStateMusic final : public ExtraStateBase {
public:
    static constexpr float kPreviewDelay = 0.3f;
    static constexpr float kRestartFade = 0.1f;
    static constexpr float kStopFade = 0.1f;
    static constexpr int32_t kStopSe = 257;
    static constexpr int kButtonStop = 0; // SQUARE
    static constexpr int kButtonDecide = 1;
    // STR_EXTRA_DEFINE_019 (decide) and _020 (stop).
    static constexpr int32_t kDecideCaptionId = 0x200014;
    static constexpr int32_t kStopCaptionId = 0x200015;
    static constexpr int32_t kPageSlot = 2;

    explicit ExtraStateMusic(ExtraCore* core);
    ~ExtraStateMusic() override;

    bool update(float dt) override;

    void updateInfo();
    void updatePreview(float dt);

    const std::vector<ExtraEntry>& getEntries() const { return m_entries; }
    bool isActive() const { return m_active; }
    float getPreviewDelay() const { return m_previewDelay; }
    int32_t getPendingBgm() const { return m_pendingBgm; }

private:
    void showNowPlaying(int32_t textId);

    std::vector<ExtraEntry> m_entries;
    bool m_active = true;
    float m_previewDelay = -1.0f;
    int32_t m_pendingBgm = -1;
};
