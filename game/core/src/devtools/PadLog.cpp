// The pad log: opening, binding and closing the log file around the pad's hooks.
#include "core/devtools/PadLog.h"

#include "ambrix/input/Input.h"
#include "core/gamemode/GameObjectHeap.h"
#include "vxgl/input/PadLog.h"
#include "vxgl/file/SimpleFileStream.h"
#include "vxgl/input/StandardPad.h"

namespace {

constexpr uint32_t kOpenFlags = 0;
constexpr int32_t kOpenPriority = 2;
constexpr const char* kChordTag = "_";

// Returns null if the object cannot be made. The create() here is paired with the release() in
// destroyHandle().
template <class Handle>
Handle* createHandle() {
    Handle* handle = createGameObject<Handle>();
    if (handle != nullptr)
        handle->create();
    return handle;
}

// Takes the pointer by reference and clears it, so a second call on the same handle does nothing.
template <class Handle>
void destroyHandle(Handle*& handle) {
    if (handle == nullptr)
        return;
    handle->release();
    destroyGameObject(handle);
    handle = nullptr;
}

} // namespace

vxgl::CDX11StandardPad* PadLog::pad() { return ambrix::getInputPad(); }

// This pair is bound to the pad only during a recording or a replay; initialize() makes a second
// pair for the idle pad.
PadLog::PadLog() {
    m_pRecorder = createHandle<vxgl::CPadLogWriter>();
    m_pPlayer = createHandle<vxgl::CPadLogReader>();
}

PadLog::~PadLog() {
    destroyHandle(m_pRecorder);
    destroyHandle(m_pPlayer);
}

void PadLog::initialize() {
    if (vxgl::CDX11StandardPad* standardPad = pad()) {
        m_pIdleRecorder = createHandle<vxgl::CPadLogWriter>();
        m_pIdlePlayer = createHandle<vxgl::CPadLogReader>();
        standardPad->setRecorder(m_pIdleRecorder);
        standardPad->setPlayer(m_pIdlePlayer);
    }
    m_pInput = createGameObject<vxgl::CSimpleFileInputStream>();
    m_pOutput = createGameObject<vxgl::CSimpleFileOutputStream>();
}

void PadLog::finalize() {
    // A recording or replay in progress ends first, so that every handle is given back once.
    stopRecording();
    stopReplay();
    // The pad must let go of the idle pair before the pair is destroyed below.
    if (vxgl::CDX11StandardPad* standardPad = pad()) {
        standardPad->setRecorder(nullptr);
        standardPad->setPlayer(nullptr);
    }
    destroyHandle(m_pIdleRecorder);
    destroyHandle(m_pIdlePlayer);
    destroyGameObject(m_pInput);
    destroyGameObject(m_pOutput);
    // With the streams null, a later start returns before it opens anything.
    m_pInput = nullptr;
    m_pOutput = nullptr;
}

void PadLog::update(float) {
    // The framework's debug keys answer nothing in this build, so the key toggles are not wired.
    if (ambrix::isButtonInput(ambrix::INPUT_R1, 0, kChordTag, 1) &&
        ambrix::isButtonInput(ambrix::INPUT_R2, 0, kChordTag, 1) &&
        ambrix::isButtonInput(ambrix::INPUT_UP, 1, kChordTag, 1) && m_state == STATE_IDLE)
        startReplay();
    // At the end of the log the replay starts over: stopping closes the file and starting opens it
    // again. If it cannot be opened, the state stays idle and the loop ends.
    if (m_state == STATE_REPLAYING && m_pInput != nullptr && m_pInput->getPosition() >= m_pInput->getSize()) {
        stopReplay();
        startReplay();
    }
}

void PadLog::startRecording() {
    // Both directions use the same file name, so a replay has to close the file before it is
    // opened for writing.
    stopReplay();
    stopRecording();
    // On failure the state is already idle and the pad's recorder is not changed.
    if (m_pOutput == nullptr || !m_pOutput->open(kFileName, kOpenFlags, kOpenPriority, 0))
        return;
    m_state = STATE_RECORDING;
    if (vxgl::CDX11StandardPad* standardPad = pad())
        standardPad->setRecorder(m_pRecorder);
    if (m_pRecorder != nullptr)
        m_pRecorder->setStream(m_pOutput);
}

void PadLog::stopRecording() {
    // This test also guards the close() below: the recording state is entered only with an output
    // stream that opened. That is why finalize() stops before it destroys the streams.
    if (m_state != STATE_RECORDING)
        return;
    m_state = STATE_IDLE;
    // The pad lets go of the recorder and the recorder of the stream before the file is closed, so
    // neither is left using a closed stream.
    if (vxgl::CDX11StandardPad* standardPad = pad())
        standardPad->setRecorder(nullptr);
    if (m_pRecorder != nullptr)
        m_pRecorder->setStream(nullptr);
    m_pOutput->close();
}

void PadLog::startReplay() {
    // The file is opened first, so a failure leaves the current state alone. A running replay is
    // not stopped here; update() calls this only when idle or right after stopReplay().
    if (m_pInput == nullptr || !m_pInput->open(kFileName, kOpenFlags, kOpenPriority, 0))
        return;
    // A recording in progress is closed first; it would otherwise stay open and bound with no
    // state left to stop it.
    stopRecording();
    m_state = STATE_REPLAYING;
    if (vxgl::CDX11StandardPad* standardPad = pad())
        standardPad->setPlayer(m_pPlayer);
    if (m_pPlayer != nullptr)
        m_pPlayer->setStream(m_pInput);
}

// The reverse of startReplay(), in the same order as stopRecording(); the state test again ensures
// that the input stream exists.
void PadLog::stopReplay() {
    if (m_state != STATE_REPLAYING)
        return;
    m_state = STATE_IDLE;
    if (vxgl::CDX11StandardPad* standardPad = pad())
        standardPad->setPlayer(nullptr);
    if (m_pPlayer != nullptr)
        m_pPlayer->setStream(nullptr);
    m_pInput->close();
}
