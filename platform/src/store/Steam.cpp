// Store-client stand-ins: a notice queue with registrations, the null service and the local
// achievements store.
#include "platform/store/Steam.h"

#include "platform/system/Environment.h"
#include "platform/files/Folders.h"
#include "platform/system/Debug.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <mutex>
#include <string_view>

#include <sys/stat.h>

namespace platform {
namespace {

struct Notice {
    int callbackId;
    std::vector<unsigned char> data;
};

class LocalSteamUser final : public ISteamUser {
public:
    bool BLoggedOn() override { return true; }
};

class LocalSteamUtils final : public ISteamUtils {
public:
    uint32_t GetAppID() override { return kLocalAppId; }
};

struct SteamState {
    std::mutex lock;
    std::vector<SteamCallbackBase*> registrations;
    // Containers give their storage back at shut-down and when emptied: in the game their
    // storage comes from a heap that is gone before static objects are destroyed.
    std::vector<Notice> queue;
    ISteamUser* user = nullptr;
    ISteamUtils* utils = nullptr;
    ISteamUserStats* userStats = nullptr;
    // The local service's objects, owned here while it runs.
    std::unique_ptr<LocalSteamUser> localUser;
    std::unique_ptr<LocalSteamUtils> localUtils;
    std::unique_ptr<LocalAchievementStore> localStore;
};

SteamState& state() {
    static SteamState instance;
    return instance;
}

bool isRegisteredLocked(SteamState& s, SteamCallbackBase* callback) {
    return std::find(s.registrations.begin(), s.registrations.end(), callback) !=
           s.registrations.end();
}

// Texts are kept on one line of the store file: tabs and line breaks become blanks.
std::string oneLine(std::string_view text, size_t maxLength) {
    std::string result(text.substr(0, maxLength));
    for (char& c : result)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return result;
}

} // namespace

// ---- registrations and notices ----

SteamCallbackBase::~SteamCallbackBase() {
    if (m_registered)
        SteamAPI_UnregisterCallback(this);
}

void SteamAPI_RegisterCallback(SteamCallbackBase* callback, int callbackId) {
    if (!callback)
        return;
    SteamState& s = state();
    std::lock_guard guard(s.lock);
    callback->m_callbackId = callbackId;
    if (!isRegisteredLocked(s, callback))
        s.registrations.push_back(callback);
    callback->m_registered = true;
}

void SteamAPI_UnregisterCallback(SteamCallbackBase* callback) {
    if (!callback)
        return;
    SteamState& s = state();
    std::lock_guard guard(s.lock);
    s.registrations.erase(std::remove(s.registrations.begin(), s.registrations.end(), callback),
                          s.registrations.end());
    if (s.registrations.empty())
        std::vector<SteamCallbackBase*>().swap(s.registrations);
    callback->m_registered = false;
}

void postSteamCallback(int callbackId, const void* data, size_t size) {
    Notice notice{callbackId, {}};
    if (data && size > 0) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        notice.data.assign(bytes, bytes + size);
    }
    SteamState& s = state();
    std::lock_guard guard(s.lock);
    s.queue.push_back(std::move(notice));
}

void SteamAPI_RunCallbacks() {
    SteamState& s = state();
    std::vector<Notice> pending;
    {
        std::lock_guard guard(s.lock);
        pending.swap(s.queue);
    }
    for (const Notice& notice : pending) {
        std::vector<SteamCallbackBase*> targets;
        {
            std::lock_guard guard(s.lock);
            for (SteamCallbackBase* callback : s.registrations)
                if (callback->callbackId() == notice.callbackId)
                    targets.push_back(callback);
        }
        for (SteamCallbackBase* callback : targets) {
            // A handler may have ended another registration meanwhile.
            {
                std::lock_guard guard(s.lock);
                if (!isRegisteredLocked(s, callback) || callback->callbackId() != notice.callbackId)
                    continue;
            }
            callback->run(notice.data.data());
        }
    }
}

// ---- interfaces and services ----

ISteamUser* SteamUser() {
    std::lock_guard guard(state().lock);
    return state().user;
}

ISteamUtils* SteamUtils() {
    std::lock_guard guard(state().lock);
    return state().utils;
}

ISteamUserStats* SteamUserStats() {
    std::lock_guard guard(state().lock);
    return state().userStats;
}

bool SteamAPI_Init() {
    const char* choice = std::getenv(kSteamServiceVariable);
    const bool off = choice && (std::strcmp(choice, "off") == 0 || std::strcmp(choice, "null") == 0);
    if (!off && choice != nullptr && *choice != '\0')
        reportReplacedSetting(kSteamServiceVariable, choice, "off", "the local achievements file");
    return SteamAPI_InitService(off ? SteamServiceKind::Null : SteamServiceKind::Local);
}

bool SteamAPI_InitService(SteamServiceKind kind, const std::string& storePath) {
    SteamAPI_Shutdown();
    if (kind == SteamServiceKind::Null)
        return false;
    const std::string path = storePath.empty() ? localAchievementStorePath() : storePath;
    if (path.empty())
        return false;
    SteamState& s = state();
    std::lock_guard guard(s.lock);
    s.localUser = std::make_unique<LocalSteamUser>();
    s.localUtils = std::make_unique<LocalSteamUtils>();
    s.localStore = std::make_unique<LocalAchievementStore>(path);
    s.user = s.localUser.get();
    s.utils = s.localUtils.get();
    s.userStats = s.localStore.get();
    return true;
}

void SteamAPI_Shutdown() {
    SteamState& s = state();
    std::lock_guard guard(s.lock);
    s.user = nullptr;
    s.utils = nullptr;
    s.userStats = nullptr;
    s.localUser.reset();
    s.localUtils.reset();
    s.localStore.reset();
    std::vector<Notice>().swap(s.queue);
}

void installSteamInterfaces(ISteamUser* user, ISteamUtils* utils, ISteamUserStats* userStats) {
    SteamState& s = state();
    std::lock_guard guard(s.lock);
    s.user = user;
    s.utils = utils;
    s.userStats = userStats;
}

std::string localAchievementStorePath() {
    const std::string documents = GetDocumentsFolder();
    if (documents.empty())
        return {};
    return documents + "/MarlQuint/NERITH/" + kLocalAchievementFileName;
}

// ---- local achievements store ----

LocalAchievementStore::LocalAchievementStore(std::string path, uint64_t gameId)
    : m_path(std::move(path)), m_gameId(gameId) {}

LocalAchievementStore::Entry* LocalAchievementStore::find(const char* name) {
    if (!name)
        return nullptr;
    for (Entry& entry : m_entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool LocalAchievementStore::RequestCurrentStats() {
    if (!m_loaded) {
        // A missing file is an empty store; one that exists but cannot be read (or is larger
        // than any store this program writes) is not, or the next store would overwrite it.
        std::string contents;
        std::string problem;
        if (readWholeFile(m_path, kMaxAchievementStoreBytes, contents, &problem) == WholeFileRead::Refused) {
            if (!m_refusalSaid)
                noticeUser("the achievements file " + m_path + " is not read (" + problem +
                           "); achievements are not kept this run");
            m_refusalSaid = true;
            return false;
        }
        std::istringstream file(contents);
        std::string line;
        // Lines not in the form this store writes (name, 0 or 1, name shown, description, tab
        // between): the first is named with the count, the rest of the file is read as usual.
        size_t lineNumber = 0;
        size_t firstBad = 0;
        size_t bad = 0;
        while (file && std::getline(file, line) && m_entries.size() < kMaxAchievements) {
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string_view rest = line;
            std::string_view fields[4];
            size_t tabs = 0;
            for (int i = 0; i < 4; ++i) {
                const size_t tab = i < 3 ? rest.find('\t') : std::string_view::npos;
                tabs += tab != std::string_view::npos ? 1 : 0;
                fields[i] = rest.substr(0, tab);
                rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
            }
            if (line.empty())
                continue;
            const bool wellFormed = tabs == 3 && !fields[0].empty() && fields[0].size() <= kMaxNameLength &&
                                    (fields[1] == "0" || fields[1] == "1") &&
                                    fields[3].find('\t') == std::string_view::npos;
            if (!wellFormed) {
                firstBad = bad++ == 0 ? lineNumber : firstBad;
                if (fields[0].empty())
                    continue;
            }
            Entry entry;
            entry.name = std::string(fields[0].substr(0, kMaxNameLength));
            if (find(entry.name.c_str()))
                continue;
            entry.achieved = entry.storedAchieved = fields[1] == "1";
            entry.displayName = oneLine(fields[2], kMaxTextLength);
            entry.description = oneLine(fields[3], kMaxTextLength);
            m_entries.push_back(std::move(entry));
        }
        if (bad != 0)
            noticeUser("the achievements file " + m_path + " is damaged: line " + std::to_string(firstBad) +
                       (bad > 1 ? " (and " + std::to_string(bad - 1) + " more)" : std::string()) +
                       " is not a name, 0 or 1, a name shown and a description between tabs; such a line keeps "
                       "only what reads (its name; a mark other than 1 is not achieved)");
        m_loaded = true;
    }
    postSteamCallback(UserStatsReceived_t{m_gameId, kSteamResultOk});
    return true;
}

bool LocalAchievementStore::SetAchievement(const char* name) {
    if (!m_loaded || !name || !*name)
        return false;
    if (Entry* entry = find(name)) {
        entry->achieved = true;
        return true;
    }
    const std::string_view text = name;
    if (text.size() > kMaxNameLength || text.find_first_of("\t\r\n") != std::string_view::npos ||
        m_entries.size() >= kMaxAchievements)
        return false;
    Entry entry;
    entry.name = text;
    entry.achieved = true;
    m_entries.push_back(std::move(entry));
    return true;
}

bool LocalAchievementStore::ClearAchievement(const char* name) {
    Entry* entry = m_loaded ? find(name) : nullptr;
    if (!entry)
        return false;
    entry->achieved = false;
    return true;
}

bool LocalAchievementStore::StoreStats() {
    if (!m_loaded)
        return false;
    std::string content;
    for (const Entry& entry : m_entries)
        content += entry.name + '\t' + (entry.achieved ? '1' : '0') + '\t' + entry.displayName +
                   '\t' + entry.description + '\n';
    const size_t slash = m_path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        CreateDirectoryTree(m_path.substr(0, slash));
    if (!ReplaceFileContents(m_path, content))
        return false;
    postSteamCallback(UserStatsStored_t{m_gameId, kSteamResultOk});
    for (Entry& entry : m_entries) {
        if (entry.achieved && !entry.storedAchieved) {
            UserAchievementStored_t notice;
            notice.gameId = m_gameId;
            std::memcpy(notice.achievementName, entry.name.data(), entry.name.size());
            postSteamCallback(notice);
        }
        entry.storedAchieved = entry.achieved;
    }
    return true;
}

bool LocalAchievementStore::GetAchievement(const char* name, bool* achieved) {
    Entry* entry = m_loaded ? find(name) : nullptr;
    if (!entry)
        return false;
    if (achieved)
        *achieved = entry->achieved;
    return true;
}

uint32_t LocalAchievementStore::GetNumAchievements() {
    return m_loaded ? static_cast<uint32_t>(m_entries.size()) : 0;
}

const char* LocalAchievementStore::GetAchievementName(uint32_t index) {
    if (!m_loaded || index >= m_entries.size())
        return nullptr;
    return m_entries[index].name.c_str();
}

const char* LocalAchievementStore::GetAchievementDisplayAttribute(const char* name,
                                                                  const char* key) {
    Entry* entry = m_loaded ? find(name) : nullptr;
    if (!entry || !key)
        return "";
    if (std::strcmp(key, "name") == 0)
        return entry->displayName.c_str();
    if (std::strcmp(key, "desc") == 0)
        return entry->description.c_str();
    return "";
}

} // namespace platform
