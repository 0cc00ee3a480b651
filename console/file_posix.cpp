#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/charset_posix.h"
#include "console/file.h"

namespace quelvane::console {

namespace {

// The path in the locale's character set, as the system takes file names:
// the command line's words were turned into UTF-8 from it.
std::string native(const std::string& path) {
    if (is_ascii(path)) return path;
    const auto locale = double_byte_locale();
    return locale ? converted(path, locale->codeset, "UTF-8").value_or(path) : path;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Through a symbolic link to the file it names, so that the link stays a
// link; a dangling one is replaced.
std::string resolved(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string target = real;
    std::free(real);
    return target;
}

// An existing file keeps its permissions; a new one gets what the umask
// leaves of rw-rw-rw-.
mode_t mode_for(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string write_whole_file(const std::string& path, std::string_view bytes) {
    const std::string target = resolved(native(path));
    // Beside the file, so that the rename stays on one file system; made
    // afresh, so that nothing already there is written through.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return std::strerror(errno);
    int error = 0;
    if (fchmod(fd, mode_for(target)) != 0 || !write_all(fd, bytes) || fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return std::strerror(error);
    }
    return {};
}

}  // namespace quelvane::console
