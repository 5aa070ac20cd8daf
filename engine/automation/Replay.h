#pragma once
// A recorded session: a JSON-lines file whose first line is the header (format version, the
// build, the seed, the frame size, the state the session starts from), then the inputs (the
// automation protocol's state-changing commands, each with the frame it arrived before) and
// the checkpoints taken after frames, in the order they happened, and a final end line. The
// reader is strict: anything it does not expect is an error naming the line, never a guess.
// It reads a line at a time (Reader), so a file is played without ever being held whole.

#include "automation/Checkpoint.h"
#include "base/Json.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Replay {
public:
    static constexpr int kFormatVersion = 1;
    /// A checkpoint follows every frame whose count is a multiple of this (and every scene change).
    static constexpr int64_t kCheckpointEveryFrames = 60;
    /// Lines longer than this are refused unread (no command or checkpoint comes near it).
    static constexpr size_t kMaxLineBytes = size_t(1024) * 1024;
    /// Files larger than this are refused unread: a whole career is a few hundred kilobytes.
    static constexpr size_t kMaxFileBytes = size_t(256) * 1024 * 1024;
    /// Frame sides beyond this are refused, as the hosts refuse them.
    static constexpr int kMaxFrameSide = 8192;

    struct Header {
        std::string build;  // the recording build's version
        int64_t seed = 0;   // srand48's seed
        int frameWidth = 1080, frameHeight = 1920;
        Json start = Json::object();  // the screen and the game's state at launch
    };
    struct Input {
        int64_t frame = 0;  // frames stepped before it arrived
        Json command;       // the protocol command, without "f"
    };

    /// The version string of this build (the project's version and, where known, git describe).
    static std::string buildVersion();
    /// The commands a replay may carry (the protocol's state-changing ones).
    static bool isReplayCommand(const std::string& cmd);
    /// Why command is not a well-formed replay input (its keys and values); empty when it is.
    static std::string checkInput(const Json& command);
    /// command with only the keys its kind takes: what a recorder writes of a command the host
    /// accepted (a tester's extra keys would make the file unreadable).
    static Json recordable(const Json& command);

    /// Reads and checks a whole replay file into memory; nothing, with "line N: why" (or why),
    /// when malformed. Playing a replay goes through Reader instead, which holds one line.
    static std::optional<Replay> read(const std::string& path, std::string& error);
    /// The same from the file's text.
    static std::optional<Replay> parse(const std::string& text, std::string& error);

    /// One line after the header.
    struct Entry {
        enum class Kind { Input, Checkpoint, End };
        Kind kind = Kind::End;
        int64_t frame = 0;
        Json command;           // an input's command, without "f"
        Checkpoint checkpoint;  // a checkpoint line's
    };

    // Reads a replay a line at a time, each checked as it comes (frames in order, known commands,
    // the checkpoint of a frame before the inputs that arrived after it, the end line last), so
    // what it holds is one line whatever the file's length.
    class Reader {
    public:
        enum class Next { Entry, Done, Error };

        Reader() = default;
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        /// Opens path (a regular file of at most kMaxFileBytes) and reads its header; false with why.
        bool open(const std::string& path, std::string& error);
        /// Reads from text, which must outlive the reader, and reads its header; false with why.
        bool openText(std::string_view text, std::string& error);
        const Header& header() const { return header_; }
        /// The next line into entry; Done after the end line when nothing follows it; Error with
        /// "line N: why" (or why) when the line, or what the file lacks, is wrong.
        Next next(Entry& entry, std::string& error);

    private:
        enum class Line { Read, EndOfFile, Failed };
        Line nextLine(std::string_view& line, std::string& error);
        bool readHeader(std::string& error);
        std::string at(const std::string& why) const;

        int fd_ = -1;
        std::string path_;
        std::string_view text_;  // openText's, or the unread part of buffer_
        std::string buffer_;
        std::string line_;  // a line that spans reads
        bool eof_ = false;
        size_t bytesRead_ = 0;
        int64_t lineNo_ = 0;
        int64_t lastFrame_ = 0;
        int64_t lastCheckpointFrame_ = -1;
        int64_t lastInputFrame_ = -1;
        bool ended_ = false;
        Header header_;
    };

    /// Identifies the scene on show: a change between two frames asks for a checkpoint.
    static uint64_t sceneKey();
    /// Whether a checkpoint follows the frame that brought the count of frames to frame.
    static bool checkpointDue(int64_t frame, bool sceneChanged) {
        return sceneChanged || frame % kCheckpointEveryFrames == 0;
    }

    Header header;
    std::vector<Input> inputs;
    std::vector<Checkpoint> checkpoints;
    int64_t endFrame = 0;

    // Writes a replay a line at a time, each flushed at once: a session that is killed leaves
    // every line written so far (without the end line, which only finish() writes).
    class Writer {
    public:
        Writer() = default;
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        /// Creates (or truncates) path and writes the header; false with why when it cannot.
        bool open(const std::string& path, const Header& first, std::string& error);
        bool isOpen() const { return file_ != nullptr; }
        /// One input line {"f":frame,"cmd":...}.
        void input(int64_t frame, const Json& command);
        void checkpoint(const Checkpoint& checkpoint);
        /// The end line; closes the file. False when any write failed.
        bool finish(int64_t frame);
        /// The first failed write's reason; empty while all went well.
        const std::string& failure() const { return failure_; }

    private:
        void line(const Json& j);

        std::FILE* file_ = nullptr;
        std::string path_;
        std::string failure_;
    };
};

}  // namespace eng
