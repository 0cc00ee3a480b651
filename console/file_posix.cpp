#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// The descriptor a name stands for. These are taken as the stream itself,
// not as the file it happens to be: opened by name, a redirection to a
// regular file would be replaced behind the shell's back.
std::optional<int> descriptor_named(std::string_view path) {
    if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    constexpr std::string_view folder = "/dev/fd/";
    if (!path.starts_with(folder)) return std::nullopt;
    path.remove_prefix(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), fd);
    if (error != std::errc{} || end != path.data() + path.size() || fd < 0) return std::nullopt;
    return fd;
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

std::string reason(int error) { return error == 0 ? std::string() : std::strerror(error); }

// A socket has no open(): one that listens for a stream is connected to.
int connected(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    name.copy(address.sun_path, name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
}

// Into what is there, from its start, as a shell's redirection writes: a
// FIFO waits for its reader, a device says what it cannot take.
std::string written_in_place(const std::string& name, bool socket, std::string_view bytes) {
    const int fd = socket ? connected(name) : open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return reason(errno);
    int error = write_all(fd, bytes) ? 0 : errno;
    if (close(fd) != 0 && error == 0) error = errno;
    return reason(error);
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

bool names_standard_output(const std::string& path) { return descriptor_named(path) == STDOUT_FILENO; }

PendingFile::~PendingFile() {
    if (temporary_.empty()) return;
    if (handle_ >= 0) close(static_cast<int>(handle_));
    unlink(temporary_.c_str());
}

std::string PendingFile::open(const std::string& path) {
    path_ = path;
    if (descriptor_named(path)) return {};
    const std::string name = native(path);
    struct stat st {};
    if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return reason(EISDIR);
    if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        target_ = name;
        return access(name.c_str(), W_OK) == 0 ? std::string() : reason(errno);
    }
    target_ = resolved(name);
    // The folder's permission would let a file the user may not write be
    // replaced all the same.
    if (access(target_.c_str(), W_OK) != 0 && errno != ENOENT) return reason(errno);
    // Beside the file, so that the rename stays on one file system; made
    // afresh, so that nothing already there is written through.
    std::string temporary = target_ + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return reason(errno);
    temporary_ = std::move(temporary);
    handle_ = fd;
    if (fchmod(fd, mode_for(target_)) != 0) return reason(errno);
    return {};
}

std::string PendingFile::write(std::string_view bytes) {
    if (const std::optional<int> fd = descriptor_named(path_)) return reason(write_all(*fd, bytes) ? 0 : errno);
    if (temporary_.empty()) {
        struct stat st {};
        const bool socket = stat(target_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
        return written_in_place(target_, socket, bytes);
    }
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    int error = 0;
    if (!write_all(fd, bytes) || fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    if (error == 0) temporary_.clear();
    return reason(error);
}

}  // namespace quelvane::console
