// A table's deferred build, run later by the data-load worker: the table reads its file on the
// loading thread, then hands one of these to the data-load queue, whose worker calls parse.
#pragma once

#include <cstddef>

namespace XmlLoader::parseArg {

class base {
public:
    virtual ~base() = default;
    virtual bool parse() { return false; }

    // A job is a game object: it lives in the User heap with the object allocation category
    // while the heaps exist (the runtime library's heap otherwise), and goes back where it came
    // from whoever deletes it. Null when there is no room: the new expression then answers null
    // and the table's hand-over fails.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* pointer);
};

// Calls the table's parseLoaded and answers its result.
template <class T>
class inherit : public base {
public:
    explicit inherit(T* table) : m_table(table) {}
    bool parse() override { return m_table != nullptr && m_table->parseLoaded(); }
    T* table() const { return m_table; }

private:
    T* m_table;
};

} // namespace XmlLoader::parseArg

// Where tables hand their deferred builds. The application's data-load queue installs itself
// here while the tables load; it takes ownership of the job and deletes it after running it.
// With no queue installed the job runs at once on the calling thread and is deleted.
using DataLoadJobQueue = void (*)(XmlLoader::parseArg::base* job);
void setDataLoadJobQueue(DataLoadJobQueue queue);
// Hands job to the installed queue (true), or runs and deletes it and answers what its parse
// answered. False for a null job.
bool queueDataLoadJob(XmlLoader::parseArg::base* job);
