/*
 * Formats printf-style messages, prints them to stderr and queues them as JSON events until a
 * caller takes them. log and logWarning share emit, which hands its event to the shared EventLog;
 * with recording off the line still reaches stderr but the event is dropped.
 */
#include "base/EventLog.h"

#include <cstdio>

namespace eng {

namespace {
// A tester who never asks for events must not make the process grow without end.
constexpr size_t kMaxPendingEvents = 100000;

std::string vformat(const char* format, va_list args) {
    // The sizing pass uses up the va_list it is given, so it runs on a copy and leaves args for
    // the second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

void emit(const char* level, const char* format, va_list args) {
    std::string text = vformat(format, args);
    std::fprintf(stderr, "%s%s\n", level ? "warning: " : "", text.c_str());
    Json e = Json::object();
    e.set("type", "log");
    if (level) e.set("level", level);
    e.set("text", text);
    EventLog::shared().record(std::move(e));
}
}  // namespace

EventLog& EventLog::shared() {
    static EventLog log;
    return log;
}

void EventLog::record(Json event) {
    if (!recording_) return;
    // At the limit the oldest event makes room for the new one.
    if (events_.size() >= kMaxPendingEvents) events_.pop_front();
    events_.push_back(std::move(event));
}

std::vector<Json> EventLog::take() {
    std::vector<Json> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(nullptr, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit("warning", format, args);
    va_end(args);
}

}  // namespace eng
