/*
 * Reads, checks and writes replay files, one JSON object per line. On reading, every line passes
 * through nextLine, which cuts it out of the text or file buffer; readHeader takes the first line
 * and next the later ones, carrying the last frames seen from call to call so that order can be
 * checked. Whole-file reading is the same reader run to its end by collect. Writing keeps one
 * sticky failure text that turns later writes into no-ops. Reader and recorder share one table of
 * keys per command, so a key the table lacks is refused on reading and dropped by recordable.
 */
#include "automation/Replay.h"

#include "base/NumberText.h"
#include "base/RegularFile.h"
#include "director/Director.h"
#include "scene/Transition.h"

#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#ifndef PRALVIO_BUILD_VERSION
// Without a version from the build, headers carry "unknown"; the reader accepts it, since it
// checks only that "build" is a string.
#define PRALVIO_BUILD_VERSION "unknown"
#endif

namespace eng {

namespace {

// Whole numbers a double holds exactly: frames and seeds beyond them would not read back.
constexpr double kLargestWhole = 9007199254740992.0;
#if !defined(__EMSCRIPTEN__)
// Room for any double written out in full.
constexpr size_t kNumberChars = 32;
#endif

// Both bounds are inclusive, and a NaN fails the comparisons, so a number that passes with integer
// bounds can be cast to an integer type holding that range. With bounds 0 and 10, 10 passes while
// 10.5 and "10" do not.
bool isWhole(const Json& v, double lo, double hi) {
    if (!v.isNumber()) return false;
    const double d = v.asNumber();
    return d >= lo && d <= hi && std::floor(d) == d;
}

bool isOneOf(const Json& v, std::initializer_list<const char*> names) {
    if (!v.isString()) return false;
    for (const char* n : names)
        if (v.asString() == n) return true;
    return false;
}

bool isFinite(const Json& v) {
    return v.isNumber() && std::isfinite(v.asNumber());
}

// The keys each replay command takes besides "cmd".
std::vector<const char*> keysOf(const std::string& cmd) {
    // This table serves both checkInput and recordable. A new key has to be added here and, if its
    // value needs checking, in checkInput; a new command must also join the list in
    // isReplayCommand, or it is refused before its keys are looked at.
    if (cmd == "touch") return {"phase", "x", "y"};
    if (cmd == "hover") return {"x", "y"};
    if (cmd == "lifecycle") return {"to"};
    if (cmd == "social") return {"loggedIn", "login", "share"};
    if (cmd == "goto") return {"scene", "avatar", "shirt", "score", "lives", "sound"};
    if (cmd == "key") return {"key"};
    if (cmd == "focus") return {"move"};
    return {};
}

// The keys a command may carry besides "cmd": anything else is not something the recorder writes.
std::string unexpectedKey(const Json& command, const std::vector<const char*>& allowed) {
    for (const auto& [key, value] : command.members()) {
        if (key == "cmd") continue;
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) return key;
    }
    return {};
}

// The shortest text that reads back as exactly v.
std::string exactNumber(double v) {
#if defined(__EMSCRIPTEN__)
    // The browser's standard library cannot write a double with to_chars; this writes the same characters.
    return shortestNumberText(v);
#else
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr. It picks
    // the fewest digits that read back to the same double: 0.1 becomes "0.1", not a rounded or
    // padded form.
    char buf[kNumberChars];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
#endif
}

}  // namespace

std::string Replay::buildVersion() {
    return PRALVIO_BUILD_VERSION;
}

bool Replay::isReplayCommand(const std::string& cmd) {
    for (const char* c : {"touch", "lifecycle", "social", "goto", "key", "focus", "hover"})
        if (cmd == c) return true;
    return false;
}

std::string Replay::checkInput(const Json& c) {
    if (!c.isObject()) return "an input must be a JSON object";
    const std::string& cmd = c["cmd"].asString();
    // A "cmd" that is absent and one that is not a string give the same message; only a string is
    // quoted back as unknown.
    if (!isReplayCommand(cmd))
        return c["cmd"].isString() ? "unknown command \"" + cmd + "\"" : std::string("the line has no \"cmd\"");
    // Keys are checked before values, so a touch with both a stray key and a bad phase is reported
    // for the key. From here on, the branches need only look at known keys.
    const std::string extra = unexpectedKey(c, keysOf(cmd));
    if (!extra.empty()) return cmd + " has an unknown key \"" + extra + "\"";
    if (cmd == "touch") {
        if (!isOneOf(c["phase"], {"began", "moved", "ended", "cancelled"}))
            return "touch \"phase\" must be began, moved, ended or cancelled";
        if (!isFinite(c["x"]) || !isFinite(c["y"])) return "touch needs finite numbers \"x\" and \"y\"";
    } else if (cmd == "hover") {
        if (!isFinite(c["x"]) || !isFinite(c["y"])) return "hover needs finite numbers \"x\" and \"y\"";
    } else if (cmd == "lifecycle") {
        if (!isOneOf(c["to"], {"background", "foreground"})) return "lifecycle \"to\" must be background or foreground";
    } else if (cmd == "social") {
        // All three social keys are optional, so each is checked only when present. In touch,
        // hover, lifecycle, key and focus a missing value fails its check instead.
        if (c.has("loggedIn") && !c["loggedIn"].isBool()) return "social \"loggedIn\" must be true or false";
        if (c.has("login") && !isOneOf(c["login"], {"ok", "fail"})) return "social \"login\" must be ok or fail";
        if (c.has("share") && !isOneOf(c["share"], {"ok", "fail", "cancel"}))
            return "social \"share\" must be ok, fail or cancel";
    } else if (cmd == "goto") {
        if (!c["scene"].isString()) return "goto needs a \"scene\"";
        // The optional numbers must fit a 32-bit signed int: 2147483647 passes, 2147483648 and 1.5
        // do not. The scene is checked only for being a string, not for naming a scene that
        // exists.
        for (const char* k : {"avatar", "shirt", "score", "lives"})
            if (c.has(k) && !isWhole(c[k], -2147483648.0, 2147483647.0))
                return std::string("goto \"") + k + "\" must be a whole number";
        if (c.has("sound") && !c["sound"].isBool()) return "goto \"sound\" must be true or false";
    } else if (cmd == "key") {
        if (!isOneOf(c["key"], {"back", "pause", "sound"})) return "key \"key\" must be back, pause or sound";
    } else if (cmd == "focus") {
        if (!isOneOf(c["move"], {"next", "previous", "activate"}))
            return "focus \"move\" must be next, previous or activate";
    }
    return {};
}

Json Replay::recordable(const Json& command) {
    Json out = Json::object();
    const std::string& cmd = command["cmd"].asString();
    out.set("cmd", cmd);
    // Walking the table rather than the command drops extra keys and fixes the order of those
    // kept. Values are copied unchecked; judging them is checkInput's work.
    for (const char* key : keysOf(cmd))
        if (command.has(key)) out.set(key, command[key]);
    return out;
}

namespace {

// Every entry of a reader into a replay held whole.
std::optional<Replay> collect(Replay::Reader& reader, std::string& error) {
    // The reader must already be open, with its header read. An error on any line discards
    // everything collected so far, so a caller never gets part of a replay.
    Replay r;
    r.header = reader.header();
    Replay::Entry e;
    for (;;) {
        switch (reader.next(e, error)) {
            case Replay::Reader::Next::Error:
                return std::nullopt;
            case Replay::Reader::Next::Done:
                return r;
            case Replay::Reader::Next::Entry:
                break;
        }
        // One entry is reused for all lines. Moving its command or checkpoint out is fine because
        // next assigns that member afresh whenever it returns an entry of the same kind.
        if (e.kind == Replay::Entry::Kind::Input)
            r.inputs.push_back({e.frame, std::move(e.command)});
        else if (e.kind == Replay::Entry::Kind::Checkpoint)
            r.checkpoints.push_back(std::move(e.checkpoint));
        else
            r.endFrame = e.frame;
    }
}

// Bytes asked of the file at a time.
constexpr size_t kReadChunkBytes = size_t(64) * 1024;

}  // namespace

std::optional<Replay> Replay::read(const std::string& path, std::string& error) {
    Reader reader;
    if (!reader.open(path, error)) return std::nullopt;
    return collect(reader, error);
}

std::optional<Replay> Replay::parse(const std::string& text, std::string& error) {
    Reader reader;
    if (!reader.openText(text, error)) return std::nullopt;
    return collect(reader, error);
}

// --- Reader ---------------------------------------------------------------------------------

Replay::Reader::~Reader() {
    if (fd_ >= 0) ::close(fd_);
}

bool Replay::Reader::open(const std::string& path, std::string& error) {
    path_ = path;
    file::ReadStatus status = file::ReadStatus::Failed;
    std::string problem;
    // A FIFO or a device is refused, never waited on; a file's size is known before a byte is read.
    fd_ = file::openRegular(path, kMaxFileBytes, status, problem);
    if (fd_ < 0) {
        if (status == file::ReadStatus::NotRegular)
            error = path + " is not a regular file";
        else if (status == file::ReadStatus::TooLarge)
            error = path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        else
            error = "cannot open " + path + ": " + problem;
        return false;
    }
    // Sized once and not resized later: text_ points into this buffer, and a reallocation would
    // leave it dangling.
    buffer_.resize(kReadChunkBytes);
    return readHeader(error);
}

bool Replay::Reader::openText(std::string_view text, std::string& error) {
    text_ = text;
    // The whole text is already at hand, so marking the end now keeps nextLine from ever calling
    // read on a descriptor that was not opened.
    eof_ = true;
    return readHeader(error);
}

std::string Replay::Reader::at(const std::string& why) const {
    return "line " + std::to_string(lineNo_) + ": " + why;
}

// The returned view points into the caller's text, buffer_ or line_, so it holds only until the
// next call. A line that lies whole in the current chunk is not copied; one that crosses chunks is
// pieced together in line_.
Replay::Reader::Line Replay::Reader::nextLine(std::string_view& line, std::string& error) {
    ++lineNo_;
    line_.clear();
    for (;;) {
        const size_t nl = text_.find('\n');
        if (nl != std::string_view::npos) {
            // The limit leaves out the newline and counts what earlier chunks gave. With 1,000,000
            // bytes in line_ and the newline 60,000 bytes into this chunk, the total passes
            // 1,048,576 and the line is refused.
            if (line_.size() + nl > kMaxLineBytes) break;
            if (line_.empty()) {
                line = text_.substr(0, nl);
            } else {
                line_.append(text_.substr(0, nl));
                line = line_;
            }
            text_.remove_prefix(nl + 1);
            return Line::Read;
        }
        // Tested before appending, so line_ never grows past the limit, even when no newline ever
        // comes.
        if (line_.size() + text_.size() > kMaxLineBytes) break;
        // What is left of the buffer starts the line; the next read goes on with it.
        line_.append(text_);
        text_ = {};
        if (eof_) {
            // The last line needs its newline too: bytes left over at the end count as a cut-off
            // line, even if they would parse as JSON.
            if (!line_.empty()) {
                error = at("the file ends in the middle of a line (truncated)");
                return Line::Failed;
            }
            --lineNo_;
            return Line::EndOfFile;
        }
        ssize_t n;
        do n = ::read(fd_, buffer_.data(), buffer_.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            error = "cannot read " + path_ + ": " + std::strerror(errno);
            return Line::Failed;
        }
        // A read of zero bytes leaves text_ empty and goes round once more, where the branch above
        // tells a clean end from a cut-off line.
        eof_ = n == 0;
        bytesRead_ += size_t(n);
        // The file may have grown since it was measured.
        if (bytesRead_ > kMaxFileBytes) {
            error = path_ + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
            return Line::Failed;
        }
        text_ = std::string_view(buffer_.data(), size_t(n));
    }
    error = at("a line of more than " + std::to_string(kMaxLineBytes) + " bytes");
    return Line::Failed;
}

bool Replay::Reader::readHeader(std::string& error) {
    std::string_view line;
    const Line got = nextLine(line, error);
    if (got == Line::Failed) return false;
    if (got == Line::EndOfFile) {
        error = "the file is empty";
        return false;
    }
    auto fail = [&](const std::string& why) {
        error = at(why);
        return false;
    };
    std::string why;
    const auto parsed = Json::parse(line, &why);
    if (!parsed) return fail("not JSON: " + why);
    const Json& j = *parsed;
    if (!j.isObject()) return fail("a line must be a JSON object");
    const Json& v = j["pralvioReplay"];
    if (!isWhole(v, 1, kLargestWhole)) return fail("not a replay: the header needs \"pralvioReplay\":1");
    // Checked ahead of the other header keys, so a file in a newer format is reported as newer and
    // not as lacking some key.
    if (v.asNumber() > kFormatVersion)
        return fail("format version " + std::to_string(int64_t(v.asNumber())) + " is newer than this build reads (" +
                    std::to_string(kFormatVersion) + ")");
    if (!j["build"].isString()) return fail("the header needs a \"build\" string");
    if (!isWhole(j["seed"], -kLargestWhole, kLargestWhole)) return fail("the header's \"seed\" must be a whole number");
    const Json& frame = j["frame"];
    // The array test and the count of two come first, so that the elements are indexed only when
    // both exist.
    if (!frame.isArray() || frame.items().size() != 2 || !isWhole(frame[0], 1, kMaxFrameSide) ||
        !isWhole(frame[1], 1, kMaxFrameSide))
        return fail("the header's \"frame\" must be [width, height] in pixels, 1 to 8192");
    if (!j["start"].isObject()) return fail("the header needs a \"start\" object");
    // header_ is filled only after every check has passed; a refused header leaves the defaults in
    // place.
    header_.build = j["build"].asString();
    header_.seed = int64_t(j["seed"].asNumber());
    header_.frameWidth = int(frame[0].asNumber());
    header_.frameHeight = int(frame[1].asNumber());
    header_.start = j["start"];
    return true;
}

Replay::Reader::Next Replay::Reader::next(Entry& entry, std::string& error) {
    std::string_view line;
    const Line got = nextLine(line, error);
    if (got == Line::Failed) return Next::Error;
    if (got == Line::EndOfFile) {
        // The end of the file is good only after an end line. Without one, a file cut exactly
        // between two lines would pass as complete.
        if (ended_) return Next::Done;
        error = at("no end line after it (the replay is truncated)");
        return Next::Error;
    }
    auto fail = [&](const std::string& why) {
        error = at(why);
        return Next::Error;
    };
    if (ended_) return fail("nothing may follow the end line");
    std::string why;
    const auto parsed = Json::parse(line, &why);
    if (!parsed) return fail("not JSON: " + why);
    const Json& j = *parsed;
    if (!j.isObject()) return fail("a line must be a JSON object");
    if (!isWhole(j["f"], 0, kLargestWhole)) return fail("every line after the header needs a frame \"f\" (0 or more)");
    const auto frame = int64_t(j["f"].asNumber());
    // Equal frames are allowed, since several inputs can arrive before the same frame; only going
    // back is an error.
    if (frame < lastFrame_)
        return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame_) +
                    " (frames out of order)");
    lastFrame_ = frame;
    // Exactly one of the three keys must be present: a line with none, or with both "cmd" and
    // "check", is refused.
    const int kinds = int(j.has("cmd")) + int(j.has("check")) + int(j.has("end"));
    if (kinds != 1) return fail("a line is one of an input (\"cmd\"), a checkpoint (\"check\") or the end (\"end\")");
    entry.frame = frame;
    if (j.has("end")) {
        // Two members in all means "f" and "end" and nothing else.
        if (!j["end"].isBool() || !j["end"].asBool() || j.members().size() != 2)
            return fail("the end line is {\"f\":N,\"end\":true}");
        entry.kind = Entry::Kind::End;
        ended_ = true;
    } else if (j.has("check")) {
        if (j.members().size() != 2) return fail("a checkpoint line has only \"f\" and \"check\"");
        auto c = Checkpoint::fromJson(j, why);
        if (!c) return fail(why);
        // Remembering only the latest checkpoint is enough, because frames never go back. The
        // initial -1 matches no frame, as those start at 0.
        if (lastCheckpointFrame_ == frame) return fail("two checkpoints for frame " + std::to_string(frame));
        // A checkpoint is taken as its frame ends, so before anything that arrived after it.
        if (lastInputFrame_ == frame)
            return fail("the checkpoint of frame " + std::to_string(frame) +
                        " comes after an input that arrived after that frame");
        lastCheckpointFrame_ = frame;
        entry.kind = Entry::Kind::Checkpoint;
        entry.checkpoint = std::move(*c);
    } else {
        Json command = Json::object();
        // "f" belongs to the line, not to the command, and checkInput would refuse it as an
        // unknown key.
        for (const auto& [key, value] : j.members())
            if (key != "f") command.set(key, value);
        why = checkInput(command);
        if (!why.empty()) return fail(why);
        lastInputFrame_ = frame;
        entry.kind = Entry::Kind::Input;
        entry.command = std::move(command);
    }
    return Next::Entry;
}

uint64_t Replay::sceneKey() {
    if (!Director::hasInstance()) return 0;
    const Director* d = Director::getInstance();
    const auto* fade = dynamic_cast<const TransitionFade*>(d->getRunningScene());
    // A fade shows its incoming scene from half time: that is a change of the scene on show too.
    return d->getSceneChangeCount() * 2 + uint64_t(fade && fade->isSecondHalf());
}

// --- Writer ---------------------------------------------------------------------------------

Replay::Writer::~Writer() {
    if (file_) std::fclose(file_);
}

bool Replay::Writer::open(const std::string& path, const Header& first, std::string& error) {
    // Reopening drops a file still open without giving it an end line, and clears the old failure,
    // which would otherwise silence every write to the new file.
    if (file_) std::fclose(file_);
    failure_.clear();
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    Json h = Json::object();
    h.set("pralvioReplay", kFormatVersion);
    h.set("build", first.build);
    h.set("seed", first.seed);
    h.set("frame", Json::array({first.frameWidth, first.frameHeight}));
    h.set("start", first.start);
    line(h);
    // line returns nothing, so a header that could not be written shows only in failure_.
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    return true;
}

void Replay::Writer::line(const Json& j) {
    // After the first failure nothing more is written, so the file has no gap followed by later
    // lines and failure_ keeps the first reason.
    if (!file_ || !failure_.empty()) return;
    const std::string text = j.dump() + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
}

void Replay::Writer::input(int64_t frame, const Json& command) {
    if (!file_ || !failure_.empty()) return;
    // Written by hand: the JSON writer keeps seven digits, and a touch must come back to the
    // very number it was.
    std::string text = "{\"f\":" + std::to_string(frame);
    for (const auto& [key, value] : command.members()) {
        // The frame has already been written, so an "f" in the command would give the line that
        // key twice.
        if (key == "f") continue;
        text += "," + Json(key).dump() + ":";
        // Only the command's direct values get exact digits; numbers nested inside an array or
        // object would go through dump. The commands checkInput accepts carry no nested values.
        if (value.isNumber()) {
            text += exactNumber(value.asNumber());
        } else {
            text += value.dump();
        }
    }
    text += "}\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
}

void Replay::Writer::checkpoint(const Checkpoint& checkpoint) {
    line(checkpoint.toJson());
}

bool Replay::Writer::finish(int64_t frame) {
    if (!file_) return false;
    Json j = Json::object();
    j.set("f", frame);
    j.set("end", true);
    line(j);
    // Closing can itself report a failed write, so its result counts, but it does not replace an
    // earlier reason. The file is closed even when line wrote nothing because of a past failure.
    if (std::fclose(file_) != 0 && failure_.empty()) failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
    // Keeps the destructor from closing the file again, and makes isOpen false; a second finish
    // returns false.
    file_ = nullptr;
    return failure_.empty();
}

}  // namespace eng
