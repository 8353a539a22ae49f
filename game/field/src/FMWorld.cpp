// The field world's sections, map number and fade distance.
#include "field/FMWorld.h"

#include <iterator>

#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "field/FMGlobal.h"

namespace {

// Ties the field world's lifetime to its job sections and its global registration. The constructor
// creates the sections from a fixed name and order table, adds them to the job manager and
// publishes the world, which getInstance() then returns; the destructor undoes this. Without a job
// manager the world still registers but owns no sections.
struct WorldSectionDef {
    const char* name;
    uint32_t order;
};

constexpr WorldSectionDef kWorldSections[] = {
    {"Physics", 0}, {"Chara", 16}, {"PostChara", 32}, {"Animate", 48}, {"PostAnimate", 64},
};

} // namespace

FMWorld::FMWorld(ambrix::IJobManager* jobs) : m_jobs(jobs) {
    static_assert(std::size(kWorldSections) == kSectionCount);
    if (m_jobs != nullptr) {
        for (int i = 0; i < kSectionCount; ++i) {
            m_sections[i] = ambrix::createJobSection(kWorldSections[i].name, kWorldSections[i].order);
            if (m_sections[i] != nullptr)
                m_jobs->addSection(m_sections[i]);
        }
    }
    FMGlobal::setWorld(this);
}

FMWorld::~FMWorld() {
    // Another world may have been registered since, and its registration must survive this one's
    // destruction.
    if (FMGlobal::getWorld() == this)
        FMGlobal::unsetWorld();
    if (m_jobs == nullptr)
        return;
    for (int i = 0; i < kSectionCount; ++i) {
        if (m_sections[i] == nullptr)
            continue;
        // Removal goes by the section's name, so it has to come before the section is destroyed.
        m_jobs->removeSection(m_sections[i]->getName());
        ambrix::destroyJobSection(m_sections[i]);
    }
}

FMWorld* FMWorld::getInstance() { return FMGlobal::getWorld(); }

int32_t getCurrentFieldMapId() {
    const FMWorld* world = FMWorld::getInstance();
    return world != nullptr ? world->getMapNo() : -1;
}
