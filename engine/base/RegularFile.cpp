#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace eng::file {

int openRegular(const std::string& path, size_t maxBytes, ReadStatus& status, std::string& problem) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one forever. It
    // changes nothing for a regular file, the only kind read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        problem = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        status = ReadStatus::Failed;
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        status = ReadStatus::NotRegular;
        problem = "not a regular file";
    } else if (st.st_size < 0 || size_t(st.st_size) > maxBytes) {
        status = ReadStatus::TooLarge;
        problem = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        status = ReadStatus::Read;
        problem.clear();
        return fd;
    }
    ::close(fd);
    return -1;
}

ReadResult readRegular(const std::string& path, size_t maxBytes) {
    ReadResult r;
    const int fd = openRegular(path, maxBytes, r.status, r.problem);
    if (fd < 0) return r;
    // One byte more than allowed: a file that grew since it was measured is still caught.
    r.text.resize(maxBytes + 1);
    size_t got = 0;
    while (got < r.text.size()) {
        const ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.status = ReadStatus::Failed;
            r.problem = std::strerror(errno);
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    r.text.resize(got);
    if (r.status == ReadStatus::Read && got > maxBytes) {
        r.status = ReadStatus::TooLarge;
        r.problem = "larger than " + std::to_string(maxBytes) + " bytes";
    }
    if (r.status != ReadStatus::Read) r.text.clear();
    return r;
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool replace(const std::string& path, std::string_view bytes, std::string& why) {
    // mkstemp makes a name nobody has (O_EXCL): whatever sits at any other name is left alone.
    std::string temporary = path + ".partial-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; it gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    int failed = writeAll(fd, bytes.data(), bytes.size()) ? 0 : errno;
    if (!failed && ::fsync(fd) != 0) failed = errno;
    if (::close(fd) != 0 && !failed) failed = errno;
    if (!failed && ::rename(temporary.c_str(), path.c_str()) != 0) failed = errno;
    if (failed) {
        ::unlink(temporary.c_str());
        why = std::strerror(failed);
        return false;
    }
    return true;
}

}  // namespace eng::file
