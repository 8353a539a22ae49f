// The screen caption: loading its scene, switching and fading.
#include "ui/overlays/CaptionGp.h"

#include <utility>

#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"

// Shows one caption image from a loaded UI scene and swaps it for another, either at once or
// through an animation between two image nodes. Loading looks up the nodes and the two animation
// controllers by name; a failed lookup leaves a null pointer, and whatever depends on it is then
// skipped. Fades and changes play a controller forward or backward and progress only through
// update.
CaptionGp::CaptionGp(int32_t imageIndex, bool deferLoad) : m_currentImage(imageIndex) {
    if (!deferLoad)
        load(imageIndex);
}

bool CaptionGp::loadScene() {
    // The pointers looked up below refer to nodes of the scene being replaced, so each load has to
    // fetch them all again.
    m_scene.reset();
    const bool loaded = m_scene.load(kScenePath);
    UINode* root = m_scene.getRoot();
    m_top = UINode::findNode(root, kTopNode);
    m_caption1 = root != nullptr ? root->findImage(kCaption1Node) : nullptr;
    m_caption2 = root != nullptr ? root->findImage(kCaption2Node) : nullptr;
    m_fadeIn = root != nullptr ? root->findAnimCtrl(kFadeInCtrl) : nullptr;
    m_captionChange = root != nullptr ? root->findAnimCtrl(kChangeCtrl) : nullptr;
    return loaded;
}

void CaptionGp::showOnCaption1(int32_t imageIndex) {
    // The size comes with the image from the caption list.
    if (imageIndex != -1 && m_caption1 != nullptr)
        m_caption1->setImageIndex(imageIndex, true);
}

void CaptionGp::load(int32_t imageIndex) {
    loadScene();
    if (m_captionChange != nullptr)
        m_captionChange->applyBindings();
    showOnCaption1(imageIndex);
}

void CaptionGp::update(float dt) { m_scene.update(dt); }

void CaptionGp::draw() { m_scene.render(false, true); }

void CaptionGp::setCaption(int32_t index) {
    if (m_captionChange != nullptr) {
        // Forward mode rewinds the controller, and applyBindings writes that first pose without
        // starting playback.
        m_captionChange->setPlayMode(false);
        m_captionChange->applyBindings();
    }
    m_currentImage = index;
    if (m_caption1 != nullptr)
        m_caption1->setImageIndex(index, true);
}

void CaptionGp::changeCaption(int32_t index, bool reverse) {
    const int32_t previous = m_currentImage;
    // Caption 1 is the start of the timeline and caption 2 its end, so reverse swaps their roles.
    // With image 4 current, changeCaption(7, true) puts 4 on caption 2 and 7 on caption 1, then
    // plays backward.
    UIImage* showsOld = reverse ? m_caption2 : m_caption1;
    UIImage* showsNew = reverse ? m_caption1 : m_caption2;
    if (showsOld != nullptr)
        showsOld->setImageIndex(previous, true);
    if (showsNew != nullptr)
        showsNew->setImageIndex(index, true);
    m_currentImage = index;
    if (m_captionChange != nullptr) {
        m_captionChange->setPlayMode(reverse);
        m_captionChange->play();
    }
}

void CaptionGp::fadeIn() {
    if (m_fadeIn != nullptr) {
        m_fadeIn->setPlayMode(false);
        m_fadeIn->play();
    }
}

void CaptionGp::fadeOut() {
    if (m_fadeIn != nullptr) {
        m_fadeIn->setPlayMode(true);
        m_fadeIn->play();
    }
}

void CaptionGp::setVisible(bool on) {
    if (m_top != nullptr)
        m_top->setVisible(on);
}

bool CaptionGp::isFading() const { return m_fadeIn != nullptr && m_fadeIn->isPlaying(); }

bool CaptionGp::isChanging() const { return m_captionChange != nullptr && m_captionChange->isPlaying(); }

void CaptionGp::setPosition(float x, float y) {
    if (m_top != nullptr)
        m_top->setPosition(Vector3(x, y, 0.0f));
}

// The base is told to defer because a load call inside its constructor would run CaptionGp::load,
// not the version below.
CaptionWheel::CaptionWheel(int32_t imageIndex) : CaptionGp(imageIndex, true) { load(imageIndex); }

void CaptionWheel::load(int32_t imageIndex) {
    loadScene();
    showOnCaption1(imageIndex);
}

namespace {
std::unique_ptr<CaptionGp> g_captionObject;
} // namespace

namespace caption_object {

// Takes ownership and destroys the caption held before; pointers obtained from get do not survive
// this or release.
void hold(std::unique_ptr<CaptionGp> caption) { g_captionObject = std::move(caption); }

CaptionGp* get() { return g_captionObject.get(); }

void release() { g_captionObject.reset(); }

} // namespace caption_object
