// The state of preparing the game's data before play. Nothing is installed on this platform, so
// the install state stays idle and the flags only record how far the loading sequence has come:
// the loading thread sets them, the boot sequence on the game thread reads them.
#pragma once

#include <atomic>
#include <cstdint>

#include "ambrix/core/AXSingleton.h"

class InstallUtil : public ambrix::AXSingleton<InstallUtil> {
public:
    InstallUtil() = default;
    ~InstallUtil() override = default;

    // Loading thread, right after the pack archives are mounted. Answers 0.
    int32_t markArchivesMounted();
    // Loading thread, once the install wait is over; the boot sequence may leave its first state.
    int32_t markDataReady();
    // Called by the boot sequence before it reads the flags, and when a loaded game continues;
    // nothing needs checking here. Answer 0.
    int32_t checkBoot() { return 0; }
    int32_t checkLoad() { return 0; }

    bool isArchivesMounted() const { return m_archivesMounted.load(std::memory_order_acquire); }
    bool isDataReady() const { return m_dataReady.load(std::memory_order_acquire); }
    int32_t getInstallState() const { return m_installState; }
    bool isBusy() const { return m_isBusy; }
    bool hasError() const { return m_hasError; }
    bool isInstalled() const { return m_isInstalled; }
    // What the loading sequence waits on before it marks the data ready: never, here.
    bool isInstallRunning() const { return m_isBusy || m_installState != 0; }

private:
    int32_t m_installState = 0;
    bool m_isBusy = false;
    bool m_hasError = false;
    bool m_isInstalled = false;
    std::atomic<bool> m_archivesMounted{false};
    std::atomic<bool> m_dataReady{false};
};
