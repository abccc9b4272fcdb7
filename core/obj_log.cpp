/*
 * Keeps ordered lists of object addresses and reports them as text lines. Dump walks a list and
 * leaves each object's wording to the virtual LogObject; the addresses are compared and passed on,
 * not dereferenced here. WriteDevLog sends the lines to the installed writer, or to the log
 * channels when there is none.
 */
#include "core/obj_log.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/log_channels.h"

namespace core {
namespace {

void WriteToChannel(int channel, const std::string& text) {
    WriteLog(static_cast<uint8_t>(channel), text);
}

std::mutex gWriterLock;
DevLogWriter gWriter;  // empty: the log channels

}  // namespace

DevLogWriter SetDevLogWriter(DevLogWriter writer) {
    std::lock_guard<std::mutex> guard(gWriterLock);
    return std::exchange(gWriter, std::move(writer));
}

void WriteDevLog(int channel, const std::string& text) {
    DevLogWriter writer;
    {
        std::lock_guard<std::mutex> guard(gWriterLock);
        // The writer is copied under the lock and called after its release, so a writer may itself
        // call WriteDevLog or SetDevLogWriter without deadlock.
        writer = gWriter;
    }
    if (writer) {
        writer(channel, text);
    } else {
        WriteToChannel(channel, text);
    }
}

EListError::EListError(int index) : platform::Error("List index out of bounds (" + std::to_string(index) + ")") {}

TObjLog::TObjLog(std::string name, int32_t value) : name_(std::move(name)), value_(value) {}

void TObjLog::LogObject(const void*) {
    WriteDevLog(ObjLogChannel, name_ + " unknow object");
}

void TObjLog::Add(const void* object) {
    objects_.push_back(object);
}

int TObjLog::IndexOf(const void* object) const {
    auto found = std::find(objects_.begin(), objects_.end(), object);
    return found == objects_.end() ? -1 : static_cast<int>(found - objects_.begin());
}

void TObjLog::Remove(const void* object) {
    int index = IndexOf(object);
    // The index is -1 here, so the message ends in "(-1)".
    if (index < 0) throw EListError(index);
    objects_.erase(objects_.begin() + index);
}

void TObjLog::Dump() {
    WriteDevLog(ObjLogChannel, "start of " + name_);
    for (const void* object : objects_) LogObject(object);
    WriteDevLog(ObjLogChannel, "end of " + name_);
}

}  // namespace core
