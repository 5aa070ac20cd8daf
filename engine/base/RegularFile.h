#pragma once
// Reading and writing the small files a player or a stranger can put in the game's way
// (settings, replays): only a regular file of bounded size is read, so a FIFO, a device or a
// file of gigabytes never blocks or fills memory; a file is written beside its name and renamed
// over it, so a link planted at a temporary name is never followed and a failed write never
// leaves half a file.

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::file {

enum class ReadStatus {
    Read,        // the text is the whole file
    Missing,     // nothing has the name
    NotRegular,  // a directory, FIFO, device or socket: not opened for reading, never waited on
    TooLarge,    // more than the bytes allowed
    Failed,      // it could not be opened or read (problem says why)
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string text;
    std::string problem;  // why it was not read, in words; empty when read
};

/// Opens path for reading when it is a regular file (a link to one counts) of at most maxBytes;
/// the descriptor, or -1 with status and problem set. Never blocks on a FIFO.
int openRegular(const std::string& path, size_t maxBytes, ReadStatus& status, std::string& problem);
/// The whole of the regular file at path, when it holds at most maxBytes.
ReadResult readRegular(const std::string& path, size_t maxBytes);

/// Writes all size bytes of data to fd, again after an interrupted write; false (errno set, EIO
/// where the system wrote nothing and said nothing) when a write fails.
bool writeAll(int fd, const void* data, size_t size);
/// Writes bytes to a fresh temporary file beside path (every write checked, synced), then
/// renames it over path, which ends up a regular file whatever it was; the new file gets the
/// mode any new file would. False, with why, when any step fails (path is then as it was).
bool replace(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace eng::file
