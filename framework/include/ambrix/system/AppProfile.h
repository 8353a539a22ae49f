// The user's settings file held as a tree of sections and keys: read whole at start-up, served
// from memory while the program runs, written back at exit in one replacement of the file. Reading a missing key
// records its default, so the written file lists every setting the program asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ambrix/system/IAppProfile.h"

namespace ambrix {

struct ProfileKey {
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kValueSize = 256;
    char key[kKeySize] = {};
    char value[kValueSize] = {};
    ProfileKey* next = nullptr;
};

struct ProfileSection {
    static constexpr size_t kNameSize = 32;
    // Names read from the file keep one byte fewer than names inserted by the program.
    static constexpr size_t kMaxLoadedNameLength = 30;
    char name[kNameSize] = {};
    ProfileKey* keys = nullptr;
    ProfileSection* next = nullptr;
};

class AppProfile : public IAppProfile {
public:
    static constexpr size_t kPathSize = 260;
    static constexpr uint32_t kSectionNamesBufferSize = 2048;
    static constexpr uint32_t kSectionBufferSize = 4096;
    static constexpr size_t kNumberBufferSize = 32;
    static constexpr size_t kSaveProblemSize = 256;

    // With a name: <Documents>\MarlQuint\NERITH\<name>.ini. Without one: the executable's path
    // with its extension replaced by .ini. The path stays empty when it cannot be had or does not
    // fit. The file is not touched.
    explicit AppProfile(const char* name = nullptr);
    ~AppProfile() override;
    AppProfile(const AppProfile&) = delete;
    AppProfile& operator=(const AppProfile&) = delete;

    int load() override;
    void save() override;
    void clear() override;
    int32_t getInt(const char* section, const char* key, int32_t defaultValue) override;
    const char* getString(const char* section, const char* key, const char* defaultValue) override;
    void setInt(const char* section, const char* key, int32_t value) override;
    void setString(const char* section, const char* key, const char* value) override;

    // The settings file's full path (UTF-8); empty when unknown.
    const char* path() const { return m_path; }
    // Points the profile at another file (tests, tools). A path that does not fit leaves it empty.
    void setPath(const char* path);
    // Removes the temporary files a save stopped half-way (a kill before the rename) left beside
    // the settings file; answers how many. Only while no other run can be saving it (the
    // single-instance lock held).
    int removeStaleTemporaries() const;
    const ProfileSection* sections() const { return m_sections; }
    // Whether the last save wrote the file; when not, why (text for the user, empty before a
    // save). A failed save leaves the old file as it was. The text is kept in the profile itself:
    // it is read after the framework's heaps are gone.
    bool lastSaveSucceeded() const { return m_saved; }
    const char* lastSaveProblem() const { return m_saveProblem; }

private:
    ProfileSection* findSection(const char* name) const;
    ProfileSection* appendSection(const char* name, size_t maxLength);

    ProfileSection* m_sections = nullptr;
    char m_path[kPathSize] = {};
    bool m_saved = false;
    char m_saveProblem[kSaveProblemSize] = {};
};

// Parses a setting as a decimal integer: leading blanks and one sign, then digits up to the first
// other character; no digits give 0, values beyond the 32-bit range are clamped.
int32_t parseProfileInt(const char* text);

// Allocates a profile with the global operator new; null when that fails.
AppProfile* createAppProfile(const char* name);

} // namespace ambrix
