// A screen's title caption: one image of the caption scene's image list, faded in and out as a
// whole, and switched to another caption either at once or with the scene's change animation
// (the old caption on one image node, the new one on the other).
//
// CaptionWheel is the form the screens create: it loads without setting the change animation's
// start pose, so a caption made with -1 shows nothing until setCaption.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/scene/UIDataBase.h"

class UIAnimCtrl;
class UIImage;
class UINode;

class CaptionGp {
public:
    static constexpr const char* kScenePath = "Saves/ui/q27_caption/uil_q27_caption.xml";
    static constexpr const char* kTopNode = "top";
    static constexpr const char* kCaption1Node = "caption1";
    static constexpr const char* kCaption2Node = "caption2";
    static constexpr const char* kFadeInCtrl = "fade_in";
    static constexpr const char* kChangeCtrl = "caption_change";

    // Shows imageIndex (-1: none); with deferLoad the scene is left for the derived class to load.
    explicit CaptionGp(int32_t imageIndex, bool deferLoad = false);
    virtual ~CaptionGp() = default;
    CaptionGp(const CaptionGp&) = delete;
    CaptionGp& operator=(const CaptionGp&) = delete;

    // Loads the scene, finds its nodes and controllers, puts the change animation at its current
    // pose and shows imageIndex on the first caption (unless -1). A missing node or controller
    // leaves what it drives alone.
    virtual void load(int32_t imageIndex);
    virtual void update(float dt);
    virtual void draw();

    // Switches to index at once, the change animation back at its start.
    void setCaption(int32_t index);
    // Switches to index with the change animation: forward the first caption keeps the old image
    // and the second takes the new one; reverse the other way round. Either way it ends on index.
    void changeCaption(int32_t index, bool reverse);
    void fadeIn();
    // The fade-in played backwards.
    void fadeOut();
    void setVisible(bool on);
    bool isFading() const;
    bool isChanging() const;
    void setPosition(float x, float y);

    int32_t getCurrentImage() const { return m_currentImage; }
    UIDataBase& getScene() { return m_scene; }
    UIImage* getCaption1() const { return m_caption1; }
    UIImage* getCaption2() const { return m_caption2; }
    UIAnimCtrl* getFadeIn() const { return m_fadeIn; }
    UIAnimCtrl* getCaptionChange() const { return m_captionChange; }

protected:
    // Loads the scene and finds the nodes; answers whether the scene loaded.
    bool loadScene();
    void showOnCaption1(int32_t imageIndex);

    UIDataBase m_scene;
    int32_t m_currentImage = -1;
    UINode* m_top = nullptr;
    UIImage* m_caption1 = nullptr;
    UIImage* m_caption2 = nullptr;
    UIAnimCtrl* m_fadeIn = nullptr;
    UIAnimCtrl* m_captionChange = nullptr;
};

class CaptionWheel final : public CaptionGp {
public:
    // Captions of the screens that make one.
    static constexpr int32_t kExtrasCaption = 23;
    static constexpr int32_t kMusicCaption = 45;
    // Where those screens place it.
    static constexpr float kScreenX = -150.0f;
    static constexpr float kScreenY = 0.0f;

    explicit CaptionWheel(int32_t imageIndex);
    // As the base, without applying the change animation's pose.
    void load(int32_t imageIndex) override;
};

// The application's caption object: a caption a screen hands over to outlive it (shown across
// screens). The application releases it at shut-down; releasing with none held does nothing.
namespace caption_object {
void hold(std::unique_ptr<CaptionGp> caption);  // replaces (and deletes) one held before
CaptionGp* get();
void release();
} // namespace caption_object
