// A job manager for field tests: runs every section on the calling thread, in key order (stable at
// equal keys), each on all the world's workers in turn, and records the order the sections ran in.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "field/world/FMWorld.h"

class FieldSyncJobs final : public ambrix::IJobManager {
public:
    ambrix::IJobSection* findSection(const char* name) override {
        for (ambrix::IJobSection* section : m_sections)
            if (name != nullptr && std::string(section->getName()) == name)
                return section;
        return nullptr;
    }
    void addSection(ambrix::IJobSection* section) override {
        m_sections.push_back(section);
        std::stable_sort(m_sections.begin(), m_sections.end(),
                         [](ambrix::IJobSection* a, ambrix::IJobSection* b) { return a->getOrder() < b->getOrder(); });
    }
    ambrix::IJobSection* removeSection(const char* name) override {
        ambrix::IJobSection* section = findSection(name);
        if (section != nullptr)
            m_sections.erase(std::find(m_sections.begin(), m_sections.end(), section));
        return section;
    }
    void execute(float dt) override {
        ranSections.clear();
        for (ambrix::IJobSection* section : m_sections) {
            ranSections.push_back(section->getName());
            section->begin(false);
            for (int32_t w = 0; w < FMWorld::kWorkerCount; ++w)
                section->run(w, dt);
            section->cleanup();
        }
    }
    void requestTrace() override {}
    int32_t getWorkerCount() override { return FMWorld::kWorkerCount; }

    std::vector<std::string> ranSections;

private:
    std::vector<ambrix::IJobSection*> m_sections;
};
