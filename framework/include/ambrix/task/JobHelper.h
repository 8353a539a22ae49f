// Base of objects that post frame jobs: it remembers every job it added, per section, so that it
// can take them all out again (at the latest when the object is destroyed).
#pragma once

#include "ambrix/task/Job.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"

namespace ambrix {

class JobHelper {
public:
    class Impl;

    JobHelper();
    // Unregisters and deletes every job this helper added. Not while the manager executes.
    virtual ~JobHelper();
    JobHelper(const JobHelper&) = delete;
    JobHelper& operator=(const JobHelper&) = delete;

    // Each adder answers the new job, or null when the job cannot be allocated or the section
    // is missing. The job name documents the caller's intent and is not stored.
    Job* addJob(IJobSection* section, const char* jobName, Job::Function function, void* userData);
    Job* addJobFront(IJobSection* section, const char* jobName, Job::Function function, void* userData);
    // Look the section up by name in manager first; null (nothing allocated) when none has it.
    Job* addJobToSection(IJobManager* manager, const char* sectionName, const char* jobName,
                         Job::Function function, void* userData);
    Job* addJobFrontToSection(IJobManager* manager, const char* sectionName, const char* jobName,
                              Job::Function function, void* userData);

    // Member-function forms: the job calls method on the object deriving from this helper.
    template <class T>
    Job* addJob(IJobSection* section, const char* jobName, bool (T::*method)(const Job::Arg&),
                void* userData = nullptr) {
        return addJob(section, jobName, Job::bind(static_cast<T*>(this), method), userData);
    }
    template <class T>
    Job* addJobFront(IJobSection* section, const char* jobName, bool (T::*method)(const Job::Arg&),
                     void* userData = nullptr) {
        return addJobFront(section, jobName, Job::bind(static_cast<T*>(this), method), userData);
    }
    template <class T>
    Job* addJobToSection(IJobManager* manager, const char* sectionName, const char* jobName,
                         bool (T::*method)(const Job::Arg&), void* userData = nullptr) {
        return addJobToSection(manager, sectionName, jobName, Job::bind(static_cast<T*>(this), method),
                               userData);
    }
    template <class T>
    Job* addJobFrontToSection(IJobManager* manager, const char* sectionName, const char* jobName,
                              bool (T::*method)(const Job::Arg&), void* userData = nullptr) {
        return addJobFrontToSection(manager, sectionName, jobName, Job::bind(static_cast<T*>(this), method),
                                    userData);
    }

    // Takes every job this helper added out of its section and deletes it. The jobs are deleted
    // at once, so call it only while the owning manager is not executing.
    void unregisterJobs();

private:
    Job* post(IJobSection* section, Job::Function function, void* userData, bool front);

    Impl* m_impl;
};

} // namespace ambrix
