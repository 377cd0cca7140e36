#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/atomic_file.hpp"

namespace vellora {
namespace {

Error errno_error(int err, const char* what) {
    // Map the errno values the callers branch on to the Windows codes they test for.
    HResult hr = hresult_from_win32(31);  // ERROR_GEN_FAILURE
    switch (err) {
        case ENOENT:
            hr = kHrFileNotFound;
            break;
        case ENOTDIR:
            hr = kHrPathNotFound;
            break;
        case EACCES:
        case EPERM:
            hr = kHrAccessDenied;
            break;
        case EBUSY:
            hr = kHrSharingViolation;
            break;
        case EISDIR:
            hr = kHrAccessDenied;
            break;
        default:
            break;
    }
    return Error(hr, std::string(what) + ": " + std::strerror(err));
}

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno_error(errno, "open");
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return errno_error(err, "read");
        }
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace detail {

Result<void> write_and_flush(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno_error(errno, "create");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            return errno_error(err, "write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return errno_error(err, "fsync");
    }
    if (::close(fd) != 0) {
        return errno_error(errno, "close");
    }
    return {};
}

Result<void> move_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return errno_error(errno, "rename");
    }
    return {};
}

}  // namespace detail
}  // namespace vellora
