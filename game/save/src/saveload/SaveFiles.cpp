// Paths of the save files, their reading and writing, and the system file's scrambling.
#include "save/saveload/SaveFiles.h"

#include <cstdio>
#include <cstring>

#include "ambrix/file/PathAlias.h"
#include "data/files/ByteBuffer.h"
#include "data/codec/CodecRandom.h"
#include "data/codec/SystemDataScrambler.h"
#include "platform/system/Debug.h"
#include "platform/files/Files.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveFileIo.h"
#include "save/saveload/SaveRequestFlags.h"
#include "vxgl/system/Log.h"

// Builds the paths of the slot files and the system file, moves whole archives of fixed size
// between buffers and disk, and raises the request flags that tell waiting code how a request
// ended. Slot reads and writes also record their outcome in a shared activity record, from which
// the notice of a refused load is built, so that notice belongs right after the load. The system
// file is scrambled on its way out and restored on its way in, and keeps its own problem text
// because later file failures overwrite the general one.
static_assert(kSystemDataBytes == kSystemArchiveBytes);

namespace {

constexpr const char16_t* kSaveSubfolder = u"\\SAVEDATA\\";
constexpr const char16_t* kSystemFileName = u"SYSTEM.DAT";
constexpr const char* kGameFileNamePattern = "GAMEDATA%02d.pcsave";
constexpr const char* kSaveFilesLogTag = "save";

// The first call only measures, counting the terminator, and the second fills. Text that cannot be
// converted gives an empty string, which the path functions then treat as no folder.
std::u16string widen(const char* text) {
    const int n = platform::MultiByteToWideChar(platform::kCodePageUtf8, text, -1, nullptr, 0);
    if (n <= 0)
        return {};
    std::u16string out(size_t(n), u'\0');
    platform::MultiByteToWideChar(platform::kCodePageUtf8, text, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

// folder + name when it fits capacity characters with its terminator; empty otherwise.
std::u16string joinWithin(const std::u16string& folder, const std::u16string& name, size_t capacity) {
    // The comparison keeps one unit for the terminator: with capacity 10, nine units together fit
    // and ten do not. An empty folder is refused because the name alone would point somewhere
    // outside the save folder.
    if (folder.empty() || folder.size() + name.size() >= capacity)
        return {};
    return folder + name;
}

// The file name of a slot; only the name is formatted, never the folder.
std::string gameFileText(int slot) {
    char name[32];
    // The slot is padded to two digits, so slot 3 gives GAMEDATA03.pcsave.
    std::snprintf(name, sizeof name, kGameFileNamePattern, slot);
    return name;
}

std::u16string gameFileName(int slot) { return widen(gameFileText(slot).c_str()); }

// A write that failed leaves the earlier file as it was (the write goes to a temporary first).
void noticeFailedSave(const char* what, const std::string& file) {
    platform::noticeUser(std::string(what) + " could not be saved to " + file + " (" + lastSaveFileProblem() +
                         "); an earlier file of that name is kept as it was");
}

// Compares with the exact names this code would write, so GAMEDATA3.pcsave without the zero is not
// taken for slot 3.
bool isGameFileName(const std::u16string& name) {
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        if (name == gameFileName(slot))
            return true;
    return false;
}

} // namespace

std::u16string getUserDataFolder() { return widen(ambrix::expandPathAlias(ambrix::kAliasSaveData).c_str()); }

std::u16string getSaveDataFolder() { return joinWithin(getUserDataFolder(), kSaveSubfolder, kSaveFolderPathCapacity); }

std::u16string getSystemDataPath() {
    return joinWithin(getUserDataFolder(), std::u16string(kSaveSubfolder) + kSystemFileName, kSaveFolderPathCapacity);
}

// An empty result stands for a slot out of range, an unknown folder or a path too long; callers
// must test for it before using the path.
std::u16string getGameDataPath(int slot) {
    if (slot < 0 || slot >= kSaveSlotCount)
        return {};
    return joinWithin(getSaveDataFolder(), gameFileName(slot), kSaveSlotPathCapacity);
}

bool hasAnySaveFile() {
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        const std::u16string path = getGameDataPath(slot);
        if (!path.empty() && saveFileExists(path))
            return true;
    }
    return false;
}

// Deletes temporaries left by interrupted saves and returns how many went. The search pattern
// matches any file with the suffix, so the rest of the name must be the system file's or a slot's
// before it is deleted; other files stay. One that a process still holds open for writing is
// unshared, so its delete fails and is not counted.
int removeStaleSaveTemporaries() {
    const std::u16string folder = getSaveDataFolder();
    if (folder.empty())
        return 0;
    const std::u16string pattern = folder + u"*" + kSaveTemporarySuffix;
    platform::WIN32_FIND_DATAW found;
    platform::FindHandle find = platform::FindFirstFileW(pattern.c_str(), &found);
    if (find == platform::kInvalidFindHandle)
        return 0;
    const size_t suffixLength = std::char_traits<char16_t>::length(kSaveTemporarySuffix);
    int removed = 0;
    do {
        const std::u16string name = found.cFileName;
        // The length test keeps at least one character before the suffix. Here continue jumps to
        // the loop condition, so the search still advances to the next file.
        if (name.size() <= suffixLength || (found.dwFileAttributes & platform::kFileAttributeDirectory) != 0)
            continue;
        const std::u16string target = name.substr(0, name.size() - suffixLength);
        if ((target == kSystemFileName || isGameFileName(target)) && platform::DeleteFileW((folder + name).c_str()))
            ++removed;
    } while (platform::FindNextFileW(find, &found));
    platform::FindClose(find);
    return removed;
}

// Ready is set last, so code that waits for it finds the record of existing saves already filled
// in.
void checkSaveFilesReady() {
    removeStaleSaveTemporaries();
    saveRequestFlags().anySaveFile = hasAnySaveFile() ? 1 : 0;
    setSaveReady(true);
}

bool readGameFile(const std::u16string& path, ByteBuffer& buffer) {
    // When the memory cannot be had, the buffer stays smaller than a whole archive, which
    // loadGameSlot recognises by its size and turns into a cancelled load.
    if (buffer.capacity() < kGameArchiveBytes && !buffer.reserve(kGameArchiveBytes))
        return false;
    buffer.resize(kGameArchiveBytes);
    // The read leaves bytes past a short file's end untouched, so they must be zero beforehand or
    // data from an earlier load would show through.
    std::memset(buffer.data(), 0, kGameArchiveBytes);
    uint32_t stored = 0;
    if (!path.empty() && readFileUpTo(path, buffer.data(), kGameArchiveBytes, &stored)) {
        // A short file is whole when only the zero padding is missing; one cut inside its records
        // would apply zeros as saved values and lose the sections after the cut.
        const uint32_t cutAt = archiveRecordsCutAt(buffer, stored);
        if (cutAt == 0)
            return true;
        char problem[160];
        std::snprintf(problem, sizeof problem, "it holds %u bytes, and its records run on to offset %u", stored, cutAt);
        // Replaces the general problem text, because the read itself succeeded and left no reason
        // that noticeRefusedGameLoad could show.
        setSaveFileProblem(problem);
        vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, kSaveFilesLogTag, "%s: not read\n", problem);
    }
    // Nothing of a partial read may mix with the next load.
    std::memset(buffer.data(), 0, kGameArchiveBytes);
    return false;
}

namespace {
// Counts and last slots of reads and writes, shared by the slot functions; noticeRefusedGameLoad
// relies on it to name the file.
SaveSlotActivity g_slotActivity;
} // namespace

const SaveSlotActivity& saveSlotActivity() { return g_slotActivity; }

namespace {

// The write of writeGameFile; with `seen`, only over the file as it was seen (see the header).
SlotWrite writeGameSlot(int slot, const ByteBuffer& buffer, const SaveFileStamp* seen) {
    const std::u16string path = getGameDataPath(slot);
    // Only a buffer of exactly one whole archive may reach the disk. This refusal comes before any
    // file is touched and is logged, but neither counted nor shown to the user.
    if (path.empty() || buffer.data() == nullptr || buffer.size() != kGameArchiveBytes) {
        vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, kSaveFilesLogTag,
                       "slot %d: no path or no whole game archive (%u bytes); not written\n", slot, buffer.size());
        return SlotWrite::Failed;
    }
    // Without a stamp the slot is overwritten whatever it holds. With one, any difference ends the
    // save before a temporary is written.
    bool changed = seen != nullptr && stampSaveFile(path) != *seen;
    bool written = false;
    if (!changed && createSaveFolder(getSaveDataFolder())) {
        // A slot that was free is taken only while it still is.
        const bool replace = seen == nullptr || seen->exists;
        // Passing changed as the existed result catches a file that appears in a free slot after
        // the stamp was compared: the move refuses, and the case is handled below as a change.
        written = writeFileDurably(path, buffer.data(), kGameArchiveBytes, replace, &changed);
    }
    // Tested before written, since a slot taken in the meantime leaves both changed true and
    // written false, and it must not count as a failed write.
    if (changed) {
        ++g_slotActivity.refusedChanged;
        platform::noticeUser(gameFileText(slot) + " was made or written by another game on the same folder after " +
                             "this one listed the files; it is kept as it is and this game was not saved over it");
        return SlotWrite::ChangedMeanwhile;
    }
    if (!written) {
        ++g_slotActivity.failedWrites;
        g_slotActivity.lastFailedSlot = slot;
        noticeFailedSave("the game", gameFileText(slot));
        return SlotWrite::Failed;
    }
    ++g_slotActivity.written;
    g_slotActivity.lastWrittenSlot = slot;
    return SlotWrite::Written;
}

} // namespace

bool writeGameFile(int slot, const ByteBuffer& buffer) { return writeGameSlot(slot, buffer, nullptr) == SlotWrite::Written; }

// Take this when the slots are listed and pass it to writeGameFileIfUnchanged later. A slot
// without a path gives the same default stamp as a missing file.
SaveFileStamp stampGameSlot(int slot) {
    const std::u16string path = getGameDataPath(slot);
    return path.empty() ? SaveFileStamp{} : stampSaveFile(path);
}

SlotWrite writeGameFileIfUnchanged(int slot, const ByteBuffer& buffer, const SaveFileStamp& seen) {
    return writeGameSlot(slot, buffer, &seen);
}

bool loadGameSlot(const SaveFileObject& files, int slot) {
    if (files.game == nullptr)
        return false;
    const bool read = readGameFile(getGameDataPath(slot), *files.game);
    if (read) {
        ++g_slotActivity.read;
        g_slotActivity.lastReadSlot = slot;
    }
    // Recorded for failed loads too, unlike lastReadSlot, so a refusal can name the slot that was
    // tried.
    g_slotActivity.lastLoadSlot = slot;
    g_slotActivity.lastLoadReadWhole = read;
    // A zero archive is reported as rejected by the load; a buffer that could not even be sized
    // would read as empty (a success), so that load is abandoned instead.
    if (files.game->size() == kGameArchiveBytes)
        saveRequestFlags().gameFileRead = 1;
    else
        saveRequestFlags().loadCancelled = 1;
    return read;
}

// A file read whole was turned down by the archive check, so that check's text applies; otherwise
// the reason is the last file problem. Call it before another file operation can fail and replace
// that text.
void noticeRefusedGameLoad(const char* archiveProblem) {
    const SaveSlotActivity& activity = g_slotActivity;
    const std::string reason = activity.lastLoadReadWhole ? archiveProblem : lastSaveFileProblem();
    const std::string file = activity.lastLoadSlot >= 0 ? gameFileText(activity.lastLoadSlot) : "of the load";
    platform::noticeUser("the save file " + file + " was refused (" + reason + "); nothing was loaded");
}

namespace {

// Tells a missing system file from one that was there but refused; it stays true in the second
// case.
bool g_systemFileFound = false;
// Empty text means no problem so far, which is how noteSystemArchiveRefused knows whether it may
// set a reason.
char g_systemFileProblem[256] = {};

void setSystemFileProblem(const char* problem) {
    std::snprintf(g_systemFileProblem, sizeof g_systemFileProblem, "%s", problem);
}

} // namespace

bool lastSystemFileFound() { return g_systemFileFound; }

const char* lastSystemFileProblem() { return g_systemFileProblem; }

void noteSystemArchiveRefused(const char* problem) {
    // The first reason stands: a file refused while read leaves zeros the archive check refuses too.
    if (g_systemFileProblem[0] == '\0')
        setSystemFileProblem(problem);
}

void noticeRefusedSystemFile() {
    platform::noticeUser(std::string("the system data file SYSTEM.DAT was refused (") + g_systemFileProblem +
                         "); the default settings are kept");
}

// Raises systemFileRead and ready whatever happens, so waiting code goes on even without a file;
// whether it worked is told by lastSystemFileFound and lastSystemFileProblem.
void readSystemFile(const SaveFileObject& files) {
    g_systemFileFound = false;
    setSystemFileProblem("");
    if (files.system != nullptr && files.system->resize(kSystemArchiveBytes)) {
        ByteBuffer& buffer = *files.system;
        const std::u16string path = getSystemDataPath();
        if (path.empty()) {
            setSystemFileProblem("the save folder is not known");
        } else if (const uint32_t attributes = platform::GetFileAttributesW(path.c_str());
                   attributes != platform::kInvalidFileAttributes && (attributes & platform::kFileAttributeDevice) != 0) {
            // Asked before saveFileExists, which is false for devices as well as for missing files
            // and would hide this reason.
            setSystemFileProblem("it is not a regular file");
        } else if (!saveFileExists(path)) {
            setSystemFileProblem("none in the save folder");
        } else {
            g_systemFileFound = true;
            std::memset(buffer.data(), 0, kSystemArchiveBytes);
            DataCodecContext context;
            initDataCodec(context);
            // A file that cannot be read whole or fails the scrambler's check leaves zeros, which
            // the header check rejects.
            const char* problem = "";
            // No stored count is requested, so a short file passes this step with a zero tail and
            // is left for restoreSystemData to judge.
            if (!readFileUpTo(path, buffer.data(), kSystemArchiveBytes)) {
                setSystemFileProblem(lastSaveFileProblem());
                std::memset(buffer.data(), 0, kSystemArchiveBytes);
            } else if (!restoreSystemData(context, buffer.data(), kSystemArchiveBytes, nullptr, &problem)) {
                setSystemFileProblem(problem);
                std::memset(buffer.data(), 0, kSystemArchiveBytes);
            }
        }
    } else {
        setSystemFileProblem("no memory for the system data could be had");
    }
    saveRequestFlags().systemFileRead = 1;
    setSaveReady(true);
}

// The caller fills the system buffer beforehand. It is scrambled in place, so after a successful
// scramble it no longer holds plain settings and must be filled again before they are read from
// it. Each call sets one flag, saveWritten or saveCancelled, and clears neither.
bool writeSystemFile(const SaveFileObject& files) {
    bool written = false;
    if (files.system != nullptr && files.system->resize(kSystemArchiveBytes)) {
        ByteBuffer& buffer = *files.system;
        DataCodecContext context;
        initDataCodec(context);
        const std::u16string path = getSystemDataPath();
        if (!scrambleSystemData(context, buffer.data(), kSystemArchiveBytes, nullptr, kScrambleDirectionScramble))
            vxgl::logPrint(vxgl::kLogLevelWarn1F, false, __FILE__, __LINE__, kSaveFilesLogTag,
                           "the system data does not fit its scrambled form; not written\n");
        else
            written = !path.empty() && createSaveFolder(getSaveDataFolder()) &&
                      writeFileDurably(path, buffer.data(), kSystemArchiveBytes);
        if (!written && !path.empty())
            noticeFailedSave("the system data", "SYSTEM.DAT");
    }
    (written ? saveRequestFlags().saveWritten : saveRequestFlags().saveCancelled) = 1;
    return written;
}
