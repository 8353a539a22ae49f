// The camera's current shake and its replacement by kind.
#include "camera/CameraQuakeManager.h"

#include "CameraObjectHeap.h"
#include "camera/CameraQuakeParam.h"
#include "camera/CameraQuakePattern.h"

CameraQuakeManager::CameraQuakeManager() {
    m_current = createCameraObject<CameraQuakePattern>();
}

CameraQuakeManager::~CameraQuakeManager() {
    destroyCameraObject(m_current);
}

// Takes ownership of shake and destroys the old one, so pointers handed out earlier by getPattern
// or getParam are dead after this call.
void CameraQuakeManager::replaceCurrent(CameraQuakeBase* shake) {
    destroyCameraObject(m_current);
    m_current = shake;
}

// The new pattern is built and started before the old shake goes, so a full heap leaves the
// running shake in place. An unknown patternId still replaces it, with a pattern that start left
// inactive.
void CameraQuakeManager::startPattern(int32_t patternId, float duration) {
    CameraQuakePattern* pattern = createCameraObject<CameraQuakePattern>();
    if (pattern == nullptr)
        return;
    pattern->start(patternId, duration);
    replaceCurrent(pattern);
}

CameraQuakePattern* CameraQuakeManager::getPattern() {
    if (m_current == nullptr || m_current->getKind() != CAMERA_QUAKE_KIND_PATTERN) {
        if (CameraQuakePattern* pattern = createCameraObject<CameraQuakePattern>())
            replaceCurrent(pattern);
        else
            return nullptr;
    }
    return static_cast<CameraQuakePattern*>(m_current);
}

CameraQuakeParam* CameraQuakeManager::getParam() {
    // The kind check is what makes the static_cast below valid. Asking for the parameter shake
    // therefore ends a running pattern.
    if (m_current == nullptr || m_current->getKind() != CAMERA_QUAKE_KIND_PARAM) {
        if (CameraQuakeParam* param = createCameraObject<CameraQuakeParam>())
            replaceCurrent(param);
        else
            return nullptr;
    }
    return static_cast<CameraQuakeParam*>(m_current);
}
