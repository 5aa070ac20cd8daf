#pragma once
// The record of what the game did, as JSON events: log lines, scene changes, sounds,
// bridge calls. The headless host hands them out through its `events` command; the
// desktop host keeps recording off. Also home of the engine's log functions.

#include "base/Json.h"

#include <cstdarg>
#include <deque>
#include <string>
#include <vector>

namespace eng {

class EventLog {
public:
    /// The process-wide record.
    static EventLog& shared();

    /// Turns recording on or off (off drops events at once).
    void setRecording(bool on) { recording_ = on; }
    bool isRecording() const { return recording_; }
    /// Appends an event object (it must carry a "type"); ignored while recording is off.
    void record(Json event);
    /// Returns every event recorded since the last call and forgets them.
    std::vector<Json> take();
    /// Events recorded and not yet taken.
    const std::deque<Json>& pending() const { return events_; }
    void clear() { events_.clear(); }

private:
    bool recording_ = false;
    std::deque<Json> events_;
};

/// Writes a log line to stderr and records it as {"type":"log","text":...}.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The same with "level":"warning": engine warnings (a missing file, a rectangle outside its texture).
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
