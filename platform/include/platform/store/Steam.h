// Stand-ins for the store client's services: initialisation, callbacks delivered once per call of
// SteamAPI_RunCallbacks, and the user, utilities and user-statistics interfaces with the calls the
// game makes. Two services exist: a local achievements store (a small text file in the save
// folder) and a null service whose initialisation fails and which offers no interfaces. Tests may
// install interfaces of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ---- notices ----
constexpr int kUserStatsReceivedId = 1101;
constexpr int kUserStatsStoredId = 1102;
constexpr int kUserAchievementStoredId = 1103;

constexpr int32_t kSteamResultOk = 1;
constexpr int32_t kSteamResultFail = 2;

struct UserStatsReceived_t {
    static constexpr int kCallbackId = kUserStatsReceivedId;
    uint64_t gameId = 0;
    int32_t result = kSteamResultOk;
};

struct UserStatsStored_t {
    static constexpr int kCallbackId = kUserStatsStoredId;
    uint64_t gameId = 0;
    int32_t result = kSteamResultOk;
};

struct UserAchievementStored_t {
    static constexpr int kCallbackId = kUserAchievementStoredId;
    uint64_t gameId = 0;
    char achievementName[128] = {};
};

// A callback registration: receives every notice of its id while registered.
class SteamCallbackBase {
public:
    virtual ~SteamCallbackBase();
    virtual void run(const void* data) = 0;

    int callbackId() const { return m_callbackId; }
    bool isRegistered() const { return m_registered; }

private:
    friend void SteamAPI_RegisterCallback(SteamCallbackBase*, int);
    friend void SteamAPI_UnregisterCallback(SteamCallbackBase*);
    int m_callbackId = 0;
    bool m_registered = false;
};

// A registration bound to one member function of an owner; `Data` is one of the notice records.
template <class Owner, class Data>
class SteamCallback final : public SteamCallbackBase {
public:
    using Handler = void (Owner::*)(Data*);
    SteamCallback(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
    void run(const void* data) override {
        (m_owner->*m_handler)(static_cast<Data*>(const_cast<void*>(data)));
    }

private:
    Owner* m_owner;
    Handler m_handler;
};

// Registers for notices of `callbackId` (a registration already in place is moved to the new id).
void SteamAPI_RegisterCallback(SteamCallbackBase* callback, int callbackId);
// Ends a registration; a registration that is not in place is ignored.
void SteamAPI_UnregisterCallback(SteamCallbackBase* callback);

// Queues a notice (copied) for the next SteamAPI_RunCallbacks. The services use it; so may tests.
void postSteamCallback(int callbackId, const void* data, size_t size);
template <class Data>
void postSteamCallback(const Data& data) {
    postSteamCallback(Data::kCallbackId, &data, sizeof data);
}

// Delivers the queued notices, oldest first, to the registrations of their ids on the calling
// thread. Notices posted by a handler wait for the next call.
void SteamAPI_RunCallbacks();

// ---- interfaces ----
class ISteamUser {
public:
    virtual ~ISteamUser() = default;
    virtual bool BLoggedOn() = 0;
};

class ISteamUtils {
public:
    virtual ~ISteamUtils() = default;
    virtual uint32_t GetAppID() = 0;
};

class ISteamUserStats {
public:
    virtual ~ISteamUserStats() = default;
    // True when the request was sent; a statistics-received notice follows.
    virtual bool RequestCurrentStats() = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // True when the upload was started; a statistics-stored notice follows.
    virtual bool StoreStats() = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual uint32_t GetNumAchievements() = 0;
    // The API name at `index`, or null; valid until the store changes.
    virtual const char* GetAchievementName(uint32_t index) = 0;
    // "name" or "desc" of an achievement; "" when unknown. Valid until the store changes.
    virtual const char* GetAchievementDisplayAttribute(const char* name, const char* key) = 0;
};

// The interfaces of the running service; null while none is initialised or with the null service.
ISteamUser* SteamUser();
ISteamUtils* SteamUtils();
ISteamUserStats* SteamUserStats();

// ---- services ----
enum class SteamServiceKind { Local, Null };

// Environment variable choosing the service: "off" (or "null") for the null service; anything else
// or unset gives the local store.
constexpr const char* kSteamServiceVariable = "NERITH_STEAM";
// File name of the local store inside the save folder (Documents/MarlQuint/NERITH).
constexpr const char* kLocalAchievementFileName = "achievements.txt";
// Application id the local service reports.
constexpr uint32_t kLocalAppId = 1;

// Starts the service the environment chooses. True when its interfaces are available.
bool SteamAPI_Init();
// Starts a given service; the local store keeps its file at `storePath` (empty: the save folder).
bool SteamAPI_InitService(SteamServiceKind kind, const std::string& storePath = {});
// Ends the service: the interfaces become null and queued notices are dropped. Registrations stay
// until their owners end them.
void SteamAPI_Shutdown();

// Installs interfaces of the caller's own in place of the running service (any may be null); the
// caller keeps ownership. Ended by SteamAPI_Shutdown.
void installSteamInterfaces(ISteamUser* user, ISteamUtils* utils, ISteamUserStats* userStats);

// The local achievements store. File: one achievement a line, tab-separated: API name, 0 or 1,
// display name, description. Unknown names set by the game are added with empty texts. The file
// is read by RequestCurrentStats; until then the calls that read or change achievements fail.
class LocalAchievementStore final : public ISteamUserStats {
public:
    // Field and line limits: longer texts in the file are cut, further lines ignored.
    static constexpr size_t kMaxNameLength = 127;
    static constexpr size_t kMaxTextLength = 511;
    static constexpr size_t kMaxAchievements = 1024;
    // Larger than any store of kMaxAchievements entries: a larger file is not read.
    static constexpr uint64_t kMaxAchievementStoreBytes = 2u << 20;

    explicit LocalAchievementStore(std::string path, uint64_t gameId = kLocalAppId);

    bool RequestCurrentStats() override;
    bool SetAchievement(const char* name) override;
    bool ClearAchievement(const char* name) override;
    bool StoreStats() override;
    bool GetAchievement(const char* name, bool* achieved) override;
    uint32_t GetNumAchievements() override;
    const char* GetAchievementName(uint32_t index) override;
    const char* GetAchievementDisplayAttribute(const char* name, const char* key) override;

    const std::string& path() const { return m_path; }

private:
    struct Entry {
        std::string name;
        bool achieved = false;
        bool storedAchieved = false; // as last written, to tell newly stored achievements
        std::string displayName;
        std::string description;
    };
    Entry* find(const char* name);

    std::string m_path;
    uint64_t m_gameId;
    bool m_loaded = false;
    // A file that cannot be read is named once, however often the game asks.
    bool m_refusalSaid = false;
    std::vector<Entry> m_entries;
};

// The local store's default file: the save folder plus kLocalAchievementFileName; empty when the
// Documents folder is unknown.
std::string localAchievementStorePath();

} // namespace platform
