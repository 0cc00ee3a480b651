// Files the program writes besides its output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvane::console {

// Whether path (UTF-8) names standard output itself: "-", and where the
// system has them /dev/stdout and /dev/fd/1.
bool names_standard_output(const std::string& path);

// A file to be written once the work is done. Where it goes is looked at
// first, so that a target that cannot be written fails the run at once
// rather than after the work, and a run that fails leaves nothing behind.
//
// A regular file, or a new one, is written whole or not at all: into a new
// file made beside it at open, renamed over it at write. What else exists
// there (a device, a FIFO, a socket) and a standard stream named as one are
// written into as they are, never replaced; a directory is refused.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // The file made beside the target goes, unless it took its place.
    ~PendingFile();

    // path is UTF-8, as the command line's words are. Returns an empty
    // string, or why it cannot be written.
    std::string open(const std::string& path);
    // Once: the whole of the bytes. Returns an empty string, or why not.
    std::string write(std::string_view bytes);

private:
    std::string path_;       // as given
    std::string target_;     // the system's name of what is replaced
    std::string temporary_;  // the system's name of the file made beside it; empty for none
    std::intptr_t handle_ = -1;  // the file made, open for writing
};

}  // namespace quelvane::console
