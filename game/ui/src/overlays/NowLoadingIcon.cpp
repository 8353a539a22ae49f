// The loading indicator on the loading-screen thread.
#include "ui/overlays/NowLoadingIcon.h"

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutManager.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "screenlayout/AnimatorBase.h"
#include "ui/scene/UIDrawDevice.h"
#include "ui/widgets/ButtonHelp.h"
#include "vxgl/dx11/GraphicsDevice.h"

NowLoadingIcon::NowLoadingIcon(std::unique_ptr<NowLoadingPicture> picture)
    : m_layoutSystem(ambrix::AXLayoutSystem::getInstance()), m_picture(std::move(picture)) {
    m_layoutManager = ambrix::AXLayoutManager::create();
    if (m_layoutManager != nullptr)
        m_layoutManager->setDrawList(kLoadingDrawList);
}

NowLoadingIcon::~NowLoadingIcon() {
    m_picture.reset();
    if (m_layoutManager != nullptr) {
        m_layoutManager->destroyAll();
        ambrix::AXLayoutManager::destroy(m_layoutManager);
    }
}

int NowLoadingIcon::update(float dt) {
    if (m_picture != nullptr)
        m_picture->update(dt);
    if (m_layoutManager == nullptr)
        return 0;
    if (m_layout == nullptr) {
        m_layout = m_layoutManager->createLayout(kLayoutName);
        if (m_layout == nullptr)
            return 0;
        if (!m_layout->isReady()) {
            // The archives may not be mounted yet while the game starts: try again next time.
            m_layoutManager->destroyLayout(m_layout);
            m_layout = nullptr;
            return 0;
        }
        m_animator = m_layout->createAnimator(kAnimatorName);
        if (m_animator != nullptr)
            m_animator->play(vxgl::scl::CAnimatorBase::kPlayLoop, true);
    }
    m_layoutManager->update(dt);
    // The help line would tell of buttons nobody reads while the game waits: the bar stays away
    // for as long as the icon shows.
    if (ButtonHelp* bar = ButtonHelp::getInstance())
        bar->hideImmediately();
    return 0;
}

int NowLoadingIcon::render(ambrix::AXGraphicsDevice* device) {
    if (getMode() == kModeWithPicture && m_picture != nullptr)
        m_picture->render();
    prepareStates();
    if (m_layoutManager != nullptr)
        m_layoutManager->draw();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->renderLoading();
    return 0;
}

// Whatever the game thread's last pass left in the states, the icon draws blended over the frame
// with no depth or alpha test.
void NowLoadingIcon::prepareStates() {
    vxgl::CDX11GraphicsDevice* device = getUIDrawDevice();
    if (device == nullptr)
        return;
    device->resetRenderStates();
    device->setBlendEnable(0, true);
    device->setDepthTestEnable(false);
    device->setDepthWriteEnable(false);
    device->setAlphaTestEnable(false);
    device->setBlendMode(kBlendWord);
}

void NowLoadingIcon::onStart() {
    if (m_picture != nullptr)
        m_picture->show();
}

void NowLoadingIcon::onStop() { setMode(kModeWithPicture); }
