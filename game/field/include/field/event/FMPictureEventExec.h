// The field world's picture executor: the full-screen pictures an event shows over the field
// (an IpuManager) offered event commands like every other executor in the world's chain, with a
// queue of its own so that its fades can be waited on.
#pragma once

#include "core/picture/IpuManager.h"
#include "event/EventExec.h"

class FMPictureEventExec final : public EventExec {
public:
    FMPictureEventExec() = default;

    IpuManager& getPictures() { return m_pictures; }

    bool isMyCommand(const EventCmdArgList& cmd) override { return m_pictures.isMyCommand(cmd); }
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return m_pictures.isMyWaitCommand(cmd); }
    bool execCommand(const EventCmdArgList& cmd) override { return m_pictures.execCommand(cmd); }
    bool updateCommand(float dt, const EventCmdArgList& cmd) override { return m_pictures.updateCommand(dt, cmd); }

private:
    IpuManager m_pictures;
};
