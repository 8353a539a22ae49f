// The camera's current shake: a pattern or a parameter shake. Asking for one kind replaces a
// current shake of the other kind (deleting it and its channels), so any parameter-shake command
// ends a running pattern and starting a pattern ends a parameter shake.
#pragma once

#include <cstdint>

#include "camera/CameraQuakeBase.h"

class CameraQuakeParam;
class CameraQuakePattern;

class CameraQuakeManager {
public:
    // An idle pattern is the current shake.
    CameraQuakeManager();
    virtual ~CameraQuakeManager();
    CameraQuakeManager(const CameraQuakeManager&) = delete;
    CameraQuakeManager& operator=(const CameraQuakeManager&) = delete;

    // A new pattern started with the id and duration replaces the current shake. When the heap
    // has no room the current shake stays.
    void startPattern(int32_t patternId, float duration);
    // Null only when no shake could be made.
    CameraQuakeBase* getCurrent() { return m_current; }
    // The current shake when it is a pattern, else a new idle one in its place.
    CameraQuakePattern* getPattern();
    // The current shake when it is a parameter shake, else a new empty one in its place.
    CameraQuakeParam* getParam();

private:
    void replaceCurrent(CameraQuakeBase* shake);

    CameraQuakeBase* m_current = nullptr;
};
