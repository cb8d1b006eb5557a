// The plain file calls: open, close, read and write loops that retry interrupted calls
// and carry on after partial transfers, raising the Windows-numbered error otherwise.
#include "fileio.h"

#include "qordeclar.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qordeclar::fileio {

namespace {

constexpr int DiskFull = 101; // a write that stored nothing and gave no reason

} // namespace

void RaiseErrno(int err) {
    throw EIOError(EIOError::CodeForErrno(err));
}

int Open(const char* path, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void Close(int& fd) {
    if (fd >= 0) {
        // Linux releases the descriptor even when close reports EINTR: never retry.
        ::close(fd);
        fd = -1;
    }
}

std::size_t ReadFromStart(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseErrno(errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseErrno(errno);
        }
        if (put == 0) {
            throw EIOError(DiskFull);
        }
        done += static_cast<std::size_t>(put);
    }
}

} // namespace qordeclar::fileio
