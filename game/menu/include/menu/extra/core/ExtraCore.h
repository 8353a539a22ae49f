// The extras as a game mode of their own (type 23): a top menu, the wallpaper galleries of five
// categories, a movie gallery, a model viewer and the music and voice rooms, each a state on the
// mode's stack. The mode draws the background scene, full-screen pictures, bust-up portraits, the
// top state, the five extras pages, the caption banner and a black fade over all of it.
//
// The game-mode factory does not build it (type 23 is the phone's extras variant); whoever builds
// it under a game-mode manager runs it as it stands. While it exists platform achievements are not
// unlocked and characters show without costume substitution.
#pragma once

#include <array>
#include <cstdint>

#include "ambrix/core/AXSingleton.h"
#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"
#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/core/ExtraStateBase.h"
#include "menu/extra/core/ExtraStateStack.h"

class BucManager;
class CaptionWheel;
class Contrast;
class ExtraBackground;
class ExtraMenuArt;
class ExtraMenuArtSelect;
class ExtraMenuBgm;
class ExtraMenuCommon;
class ExtraMenuTop;
class ExtraMenuVoice;
class IpuManager;

// The process-wide switch of the running extras: set when the mode starts; the top menu clears it
// when the user leaves, which starts the mode's fade-out.
bool isExtrasRunning();
void setExtrasRunning(bool running);

class ExtraCore final : public ambrix::AXSingleton<ExtraCore>, public GameModeBase {
public:
    enum Mode : int32_t { kModeFadeIn = 0, kModeRun = 1, kModeFadeOut = 2 };

    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kBgmFadeOutSeconds = 0.5f;
    static constexpr float kFadeFrameSeconds = 1.0f / 60.0f;
    static constexpr int32_t kCaption = 23;
    static constexpr float kCaptionX = -150.0f;
    static constexpr float kCaptionY = 0.0f;
    // Where the portraits stand.
    static constexpr float kPortraitOffsetX = 10.0f;

    explicit ExtraCore(GameModeManager* manager);
    ~ExtraCore() override;

    // Builds the background, the fade, the pages, the picture and portrait managers, the mode
    // machine, the top menu state and the caption.
    void start() override;
    // The top state's animate, then every page's input.
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    ExtraMenuTop* getTopPage() const { return m_top; }
    ExtraMenuBgm* getMusicPage() const { return m_music; }
    ExtraMenuArt* getArtPage() const { return m_art; }
    ExtraMenuArtSelect* getListPage() const { return m_list; }
    ExtraMenuVoice* getVoicePage() const { return m_voice; }
    IpuManager* getIpuManager() const { return m_pictures; }
    BucManager* getBucManager() const { return m_portraits; }
    ExtraBackground* getBackground() const { return m_background; }
    Contrast* getContrast() const { return m_contrast; }
    CaptionWheel* getCaption() const { return m_caption; }
    const ExtraCatalog& getCatalog() const { return m_catalog; }
    ExtraStateStack& getStateStack() { return m_states; }
    bool arePagesVisible() const { return m_pagesVisible; }
    void setPagesVisible(bool visible) { m_pagesVisible = visible; }
    bool isCaptionVisible() const { return m_captionVisible; }
    void setCaptionVisible(bool visible) { m_captionVisible = visible; }
    // The mode machine's current mode (-1 before start).
    int32_t getMode() const { return m_modes.currentMode(); }
    // The mode whose update ran last (-1 before the first update).
    int32_t getLastUpdatedMode() const { return m_modes.lastUpdatedMode(); }

private:
    void enterFadeIn();
    int32_t updateFadeIn(float dt);
    int32_t updateRun(float dt);
    void enterFadeOut();
    int32_t updateFadeOut(float dt);
    // Every change of mode asks the manager for another update pass in the same frame.
    void requestRepeat();
    // The pages in page order: top, music, categories, list, voice.
    std::array<ExtraMenuCommon*, 5> pages() const;

    UtilMode<ExtraCore> m_modes;
    ExtraCatalog m_catalog;
    ExtraStateStack m_states;
    ExtraBackground* m_background = nullptr;
    Contrast* m_contrast = nullptr;
    ExtraMenuTop* m_top = nullptr;
    ExtraMenuBgm* m_music = nullptr;
    ExtraMenuArt* m_art = nullptr;
    ExtraMenuArtSelect* m_list = nullptr;
    ExtraMenuVoice* m_voice = nullptr;
    IpuManager* m_pictures = nullptr;
    BucManager* m_portraits = nullptr;
    bool m_pagesVisible = true;
    bool m_captionVisible = true;
    CaptionWheel* m_caption = nullptr;
};
