// Records the game pad's input to "ROOT:padlog.dat" and replays it in place of the live pad, so a
// stretch of play can be repeated exactly. The pad does the reading and writing through its two
// hooks (a recorder and a player); the pad log opens the file, binds it to its own hooks and
// installs them. A replay loops: at the end of the file it starts again.
//
// The owner creates the singleton, calls initialize, update once per frame and finalize before
// destroying it. While idle, the button chord R1 and R2 held with UP pressed starts a replay.
#pragma once

#include <cstdint>

#include "ambrix/core/AXSingleton.h"

namespace vxgl {
class CDX11StandardPad;
class CPadLogReader;
class CPadLogWriter;
class CSimpleFileInputStream;
class CSimpleFileOutputStream;
} // namespace vxgl

class PadLog : public ambrix::AXSingleton<PadLog> {
public:
    static constexpr const char* kFileName = "ROOT:padlog.dat";
    enum State : int32_t { STATE_IDLE = 0, STATE_RECORDING = 1, STATE_REPLAYING = 2 };

    PadLog();
    ~PadLog() override;

    void initialize();
    void finalize();
    void update(float dt);

    // A file that cannot be opened leaves the state as it was.
    void startRecording();
    void stopRecording();
    void startReplay();
    void stopReplay();

    int32_t getState() const { return m_state; }

private:
    static vxgl::CDX11StandardPad* pad();

    vxgl::CPadLogWriter* m_pRecorder = nullptr;
    vxgl::CPadLogReader* m_pPlayer = nullptr;
    // The idle hooks installed on the pad by initialize, given back by finalize.
    vxgl::CPadLogWriter* m_pIdleRecorder = nullptr;
    vxgl::CPadLogReader* m_pIdlePlayer = nullptr;
    vxgl::CSimpleFileInputStream* m_pInput = nullptr;
    vxgl::CSimpleFileOutputStream* m_pOutput = nullptr;
    int32_t m_state = STATE_IDLE;
};
