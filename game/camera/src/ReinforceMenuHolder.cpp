// The reinforcement menu's holder.
#include "camera/ReinforceMenuHolder.h"

#include "CameraObjectHeap.h"
#include "ui/scene/UIDataBase.h"

// Owns the menu's scene, a fixed array of parts and a list of further parts, all given back
// through destroyCameraObject. The destructor releases the array, then the scene, then the list
// entries.
ReinforceMenuHolder::ReinforceMenuHolder() : m_scene(createCameraObject<UIDataBase>()) {}

ReinforceMenuHolder::~ReinforceMenuHolder() {
    for (Part*& part : m_parts) {
        destroyCameraObject(part);
        part = nullptr;
    }
    destroyCameraObject(m_scene);
    m_scene = nullptr;
    for (Part* entry : m_list)
        destroyCameraObject(entry);
    m_list.clear();
}

// Takes ownership even when the index is out of range: the part is then destroyed at once.
void ReinforceMenuHolder::setPart(int32_t index, Part* part) {
    if (index < 0 || index >= kPartCount) {
        destroyCameraObject(part);
        return;
    }
    Part*& place = m_parts[size_t(index)];
    // Setting the part already in place must not destroy it.
    if (place != part)
        destroyCameraObject(place);
    place = part;
}

ReinforceMenuHolder::Part* ReinforceMenuHolder::getPart(int32_t index) const {
    return index >= 0 && index < kPartCount ? m_parts[size_t(index)] : nullptr;
}
