// The field world's camera holder.
#include "field/camera/FMFieldCamera.h"

#include "camera/Camera.h"
#include "camera/CameraCFieldMap.h"
#include "core/gamemode/GameObjectHeap.h"

FMFieldCamera::~FMFieldCamera() { destroy(); }

// Can be called again: an existing camera is kept, and false means that none could be created.
bool FMFieldCamera::create() {
    if (m_camera == nullptr)
        m_camera = createGameObject<Camera>();
    return m_camera != nullptr;
}

// Clearing the pointer lets create build a new camera afterwards, and makes the other methods
// treat the holder as empty.
void FMFieldCamera::destroy() {
    destroyGameObject(m_camera);
    m_camera = nullptr;
}

// Needs a successful create first; without a camera the request is dropped, not remembered.
void FMFieldCamera::setControllerType(int32_t type) {
    if (m_camera == nullptr)
        return;
    m_camera->setFieldView();
    m_camera->setControllerType(type);
}

bool FMFieldCamera::update(float dt) {
    if (m_camera != nullptr)
        m_camera->updateController(dt);
    return true;
}

bool FMFieldCamera::resetController(float dt) {
    if (m_camera != nullptr)
        m_camera->animateController(dt);
    return true;
}

bool FMFieldCamera::hasController() const { return m_camera != nullptr && m_camera->getController() != nullptr; }

// The type is tested before the cast because static_cast checks nothing at run time. Another
// controller type, or none, gives null.
CameraCFieldMap* FMFieldCamera::getFieldMapController() const {
    if (!hasController() || m_camera->getController()->getType() != CAMERA_C_FIELDMAP)
        return nullptr;
    return static_cast<CameraCFieldMap*>(m_camera->getController());
}
