#include "platform/SaveStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace eng {

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The rename itself reaches the disk only with its folder.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SaveStore::ReadResult FileSaveStore::read(std::string& out, std::string& error) const {
    // Non-blocking, so that a FIFO put in the file's place cannot hang the start.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = failure("cannot open", path_);
        return ReadResult::Refused;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path_ + " is not a regular file";
        return ReadResult::Refused;
    }
    if (size_t(st.st_size) > kMaxRecordBytes) {
        ::close(fd);
        error = path_ + " is larger than " + std::to_string(kMaxRecordBytes) + " bytes";
        return ReadResult::Refused;
    }
    // One byte more than allowed: a file that grew since fstat is still caught.
    std::string data(kMaxRecordBytes + 1, '\0');
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = failure("cannot read", path_);
            ::close(fd);
            return ReadResult::Refused;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > kMaxRecordBytes) {
        error = path_ + " is larger than " + std::to_string(kMaxRecordBytes) + " bytes";
        return ReadResult::Refused;
    }
    data.resize(got);
    out = std::move(data);
    return ReadResult::Read;
}

bool FileSaveStore::write(const std::string& data, std::string& error) {
    const std::string temp = path_ + ".new";
    // The player's own data: nobody else on the machine reads it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = failure("cannot write", temp);
        return false;
    }
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    if (!written) error = failure("cannot write", temp);
    if (::close(fd) != 0 && written) {
        error = failure("cannot write", temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        error = failure("cannot replace", path_);
        ::unlink(temp.c_str());
        return false;
    }
    syncFolderOf(path_);
    return true;
}

bool FileSaveStore::erase(std::string& error) {
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
        error = failure("cannot remove", path_);
        return false;
    }
    return true;
}

SaveStore::ReadResult MemorySaveStore::read(std::string& out, std::string&) const {
    if (!has_) return ReadResult::Missing;
    out = record_;
    return ReadResult::Read;
}

bool MemorySaveStore::write(const std::string& data, std::string&) {
    record_ = data;
    has_ = true;
    return true;
}

bool MemorySaveStore::erase(std::string&) {
    record_.clear();
    has_ = false;
    return true;
}

}  // namespace eng
