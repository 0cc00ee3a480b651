/*
 * Writes a result to a path so that an ordinary file is replaced only once its new content is
 * complete. PendingFile::open must come first: it sorts out the target and, for an ordinary file,
 * creates a temporary one beside it. PendingFile::write then fills, flushes and closes the
 * temporary file and moves it over the target. Standard output ("-") and devices get no temporary
 * file, and an empty temporary_ is how the later steps know. Success is returned as an empty
 * string, failure as the system's message.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/file.h"

namespace quelvane::console {

namespace {

std::wstring wide(const std::string& utf8) {
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and an empty string gives 0 and comes back empty.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

std::string reason(DWORD error) {
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
    std::string message = text;
    // System messages end in a full stop and a line end, which would break up a sentence they are
    // put into.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile counts in 32 bits, so larger output goes in pieces of at most 1 GiB.
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(file, bytes.data(), size, &written, nullptr)) return false;
        // Success with nothing written would repeat forever. Callers read GetLastError after
        // false, so an error is set for them.
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Whether Windows takes the name for one of its devices (NUL, CON, COM1 in
// any case, with an extension on older versions; \\.\pipe\...): its full
// path is then in the device namespace.
bool is_device(const std::wstring& path) {
    // Without a buffer the size returned includes the terminator; the second call returns the
    // length without it, hence length < size below.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return false;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    return length > 0 && length < size && std::wstring_view(full.data(), length).starts_with(L"\\\\.\\");
}

// A device is written into as it is, never replaced.
std::string written_in_place(const std::wstring& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return reason(GetLastError());
    const bool done = write_all(file, bytes);
    // Fetched before CloseHandle, which may overwrite it.
    const DWORD error = done ? 0 : GetLastError();
    CloseHandle(file);
    return done ? std::string() : reason(error);
}

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace

bool names_standard_output(const std::string& path) { return path == "-"; }

PendingFile::~PendingFile() {
    if (temporary_.empty()) return;
    // The handle shares nothing, so the file cannot be deleted while it is open.
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    DeleteFileW(wide(temporary_).c_str());
}

std::string PendingFile::open(const std::string& path) {
    path_ = path;
    target_ = path;
    if (path == "-") return {};
    const std::wstring target = wide(path);
    if (is_device(target)) return {};
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // Refused here rather than at the move, which comes only after everything is written.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return reason(ERROR_DIRECTORY);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return reason(ERROR_ACCESS_DENIED);
    // Beside the file, so that the move stays on one volume.
    const std::size_t slash = target.find_last_of(L"\\/");
    // The separator stays: "out\a.txt" gives "out\", and a bare "a.txt" gives ".".
    const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
    wchar_t temporary[MAX_PATH + 1];
    // With 0 as the number, Windows picks an unused name and creates the file, which reserves it.
    if (GetTempFileNameW(folder.c_str(), L"qvl", 0, temporary) == 0) return reason(GetLastError());
    // Recorded before the file is opened, so that the destructor deletes it even if opening fails.
    temporary_ = utf8(temporary);
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return reason(GetLastError());
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return {};
}

std::string PendingFile::write(std::string_view bytes) {
    if (path_ == "-") return write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes) ? std::string() : reason(GetLastError());
    if (temporary_.empty()) return written_in_place(wide(target_), bytes);
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // The local variable owns the handle from here, so the destructor does not close it a second
    // time.
    handle_ = -1;
    bool done = write_all(file, bytes) && FlushFileBuffers(file);
    DWORD error = done ? 0 : GetLastError();
    // Closed before the move, which the unshared handle would otherwise block.
    CloseHandle(file);
    if (done && !MoveFileExW(wide(temporary_).c_str(), wide(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        done = false;
        error = GetLastError();
    }
    if (!done) return reason(error);
    // The name is gone after the move. After a failure it stays set, and the destructor deletes
    // the file.
    temporary_.clear();
    return {};
}

}  // namespace quelvane::console
