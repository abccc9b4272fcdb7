// Object logs: a named list of live objects of one kind (layers, picture sets, registered pictures) for the memory
// report and the leak dump at exit. The log does not own its objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace core {

// The log channel that object logs write to ("prmem").
constexpr int ObjLogChannel = 9;

// Where object logs and the memory-tracking dump send their lines: (channel, text). By default the log channels;
// tests install their own writer, and an empty one restores the default. Returns the previous writer.
using DevLogWriter = std::function<void(int channel, const std::string& text)>;
DevLogWriter SetDevLogWriter(DevLogWriter writer);
void WriteDevLog(int channel, const std::string& text);

// A list operation with an index outside the list, as removing an object that is not listed.
class EListError : public platform::Error {
public:
    explicit EListError(int index);
};

class TObjLog {
public:
    TObjLog(std::string name, int32_t value);
    virtual ~TObjLog() = default;
    TObjLog(const TObjLog&) = delete;
    TObjLog& operator=(const TObjLog&) = delete;

    // Writes one line about one object to the object log channel; the default names only the log.
    virtual void LogObject(const void* object);

    // Appends the object; an object already listed is appended again.
    void Add(const void* object);
    // Removes the first occurrence; an object that is not listed raises EListError.
    void Remove(const void* object);
    // Position of the first occurrence, -1 when the object is not listed.
    int IndexOf(const void* object) const;

    // "start of " + name, one line per listed object in list order, "end of " + name.
    void Dump();

    const std::string& Name() const { return name_; }
    int32_t Value() const { return value_; }
    const std::vector<const void*>& Objects() const { return objects_; }

private:
    std::string name_;
    std::vector<const void*> objects_;
    int32_t value_;
};

}  // namespace core
