// A listener to the scene manager: one notification without arguments, which does nothing unless
// the listener overrides it.
#pragma once

namespace ambrix {

class IAXSceneManagerListener {
public:
    virtual ~IAXSceneManagerListener() = default;
    virtual void onSceneNotify() {}
};

} // namespace ambrix
