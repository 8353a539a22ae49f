// The reinforcement menu's holder.
#include "camera/ReinforceMenuHolder.h"

#include <new>

#include "ui/scene/UIDataBase.h"

ReinforceMenuHolder::ReinforceMenuHolder() : m_scene(new (std::nothrow) UIDataBase()) {}

ReinforceMenuHolder::~ReinforceMenuHolder() {
    for (auto& part : m_parts)
        part.reset();
    m_scene.reset();
}

void ReinforceMenuHolder::setPart(int32_t index, std::unique_ptr<Part> part) {
    if (index >= 0 && index < kPartCount)
        m_parts[size_t(index)] = std::move(part);
}

ReinforceMenuHolder::Part* ReinforceMenuHolder::getPart(int32_t index) const {
    return index >= 0 && index < kPartCount ? m_parts[size_t(index)].get() : nullptr;
}
