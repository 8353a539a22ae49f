// Local game modes and their stack.
#include "core/gamemode/LocalGameMode.h"

#include "core/gamemode/GameObjectHeap.h"

// Runs a stack of local modes in which the top one is updated and animated while all are drawn,
// bottom first. A mode can request another on top of itself, name a follower to take its place, or
// finish and uncover the one below. Destroying a mode resumes its parent, so the parent must
// outlive it unless the link was cleared first. The manager owns what is on its stack.
LocalGameModeBase::~LocalGameModeBase() {
    if (m_parent != nullptr)
        m_parent->onResume();
    m_parent = nullptr;
    m_next = nullptr;
}

void LocalGameModeBase::setNextMode(LocalGameModeBase* follower) {
    // The parent is copied now, so it must be set before the follower is.
    if (follower != nullptr)
        follower->setParent(m_parent);
    m_next = follower;
}

LocalGameModeManager::~LocalGameModeManager() { term(); }

void LocalGameModeManager::term() {
    while (!m_stack.empty()) {
        LocalGameModeBase* top = m_stack.back();
        // Removed before destruction, so a parent resumed by the destructor does not meet a dying
        // mode on the stack.
        m_stack.pop_back();
        destroyGameObject(top);
    }
}

bool LocalGameModeManager::animate(float dt) {
    if (m_stack.empty())
        return false;
    return m_stack.back()->animate(dt);
}

void LocalGameModeManager::pushSubMode(LocalGameModeBase* localMode) {
    if (localMode != nullptr)
        m_stack.push_back(localMode);
}

bool LocalGameModeManager::update(float dt) {
    if (m_stack.empty()) {
        finish();
        return false;
    }
    LocalGameModeBase* current = m_stack.back();
    for (;;) {
        current->update(dt);
        if (current->isFinished()) {
            // The finished one is the top unless its update pushed above it; remove it where it is.
            for (auto it = m_stack.end(); it != m_stack.begin();) {
                --it;
                if (*it == current) {
                    m_stack.erase(it);
                    break;
                }
            }
            destroyGameObject(current);
            if (m_stack.empty()) {
                finish();
                return false;
            }
            current = m_stack.back();
            continue;
        }
        // A requested mode goes on top and leaves the current one in place.
        LocalGameModeBase* follower = current->getRequestedMode();
        if (follower == nullptr) {
            follower = current->getNextMode();
            if (follower != nullptr) {
                // Unlinked so that destroying this mode does not resume the parent, which now
                // waits for the follower.
                current->clearParent();
                for (auto it = m_stack.end(); it != m_stack.begin();) {
                    --it;
                    if (*it == current) {
                        m_stack.erase(it);
                        break;
                    }
                }
                destroyGameObject(current);
            }
        }
        if (follower == nullptr)
            return true;
        m_stack.push_back(follower);
        // The newcomer is updated in the same call, with the same dt.
        current = follower;
    }
}

bool LocalGameModeManager::draw() {
    for (LocalGameModeBase* localMode : m_stack)
        localMode->draw();
    return true;
}
