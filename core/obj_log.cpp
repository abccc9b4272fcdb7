#include "core/obj_log.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/log_channels.h"

namespace core {
namespace {

void WriteToChannel(int channel, const std::string& text) { WriteLog(static_cast<uint8_t>(channel), text); }

std::atomic<DevLogWriter> gWriter{&WriteToChannel};

}  // namespace

void SetDevLogWriter(DevLogWriter writer) {
    gWriter.store(writer ? writer : &WriteToChannel);
}

void WriteDevLog(int channel, const std::string& text) {
    gWriter.load()(channel, text);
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
    if (index < 0) throw EListError(index);
    objects_.erase(objects_.begin() + index);
}

void TObjLog::Dump() {
    WriteDevLog(ObjLogChannel, "start of " + name_);
    for (const void* object : objects_) LogObject(object);
    WriteDevLog(ObjLogChannel, "end of " + name_);
}

}  // namespace core
