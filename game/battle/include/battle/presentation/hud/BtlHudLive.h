// The battle HUD's part at index 12: the commentary window of a boss battle (layout 8): a face
// picture of the speaker, the line's text in a window sized to the text (up to 20 columns and 2
// rows) and the line's voice. A line counts as showing while the window's in-animation plays.
#pragma once

#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

class BattleView;
struct BtlLiveLine;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class BtlHudLive final : public BtlHud {
public:
    static constexpr int32_t kLayout = 8;
    static constexpr int32_t kMaxColumns = 20;
    static constexpr int32_t kMaxRows = 2;
    // The layouts are authored at twice the screen size.
    static constexpr float kLayoutScale = 0.5f;

    explicit BtlHudLive(BattleView* battle);
    ~BtlHudLive() override;

    void open(BtlHudMgr*) override { show(0.0f); }
    void close(BtlHudMgr*) override;
    void show(float) override;
    void hide(float) override;

    void showLine(const BtlLiveLine& line);
    bool isShowing() const;
    void reset();

    void setFace(int32_t charaId, int32_t face);
    void setText(int32_t textId);
    void playVoice(int32_t voiceNo);
    void fitWindow();

    // Columns and rows of a text as the window counts them (before clamping to the window).
    static void measureText(const char* text, int32_t* columns, int32_t* rows);

    int32_t getTextId() const { return m_textId; }
    int32_t getVoiceNo() const { return m_voiceNo; }
    int32_t getCharaId() const { return m_charaId; }
    int32_t getFace() const { return m_face; }
    BattleView* getBattle() const { return m_battle; }

private:
    BattleView* m_battle;
    ambrix::AXLayout* m_layout = nullptr;
    int32_t m_textId = -1;
    int32_t m_voiceNo = -1;
    int32_t m_charaId = -1;
    int32_t m_face = -1;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CPaneBase* m_base = nullptr;
    vxgl::scl::CPaneBase* m_text = nullptr;
    vxgl::scl::CPaneBase* m_facePane = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
};
