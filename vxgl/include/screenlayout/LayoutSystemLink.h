// What the layout system publishes for the panes that need its services without holding a system
// pointer: the graphics device render targets are made on, the text converter, the queue of
// render-side jobs and the job-creator table. Creating a system fills it; terminating the system
// that filled it empties it.
#pragma once

#include "screenlayout/ReliableJobQueue.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

class CTextConverter;

struct S_LAYOUT_SYSTEM_LINK {
    CDX11GraphicsDevice* device = nullptr;
    CTextConverter* textConverter = nullptr;
    prvt::CPerformReliablyJobQueueManager* jobs = nullptr;
    // Null while job creation is switched off.
    const prvt::S_JOB_CREATOR_REGISTRY* jobCreators = nullptr;
};

const S_LAYOUT_SYSTEM_LINK& getLayoutSystemLink();
void setLayoutSystemLink(const S_LAYOUT_SYSTEM_LINK& link);

} // namespace vxgl::scl
