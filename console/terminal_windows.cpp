#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "console/output.h"
#include "console/setting.h"
#include "console/terminal.h"

namespace quelvane::console {

namespace {

// The console's output code page before the run, given back at its end.
UINT saved_code_page = 0;

void restore_code_page() {
    if (saved_code_page != 0) SetConsoleOutputCP(saved_code_page);
}

BOOL WINAPI on_console_event(DWORD) {
    restore_code_page();
    return FALSE;  // and let Windows end the program as usual
}

bool is_console(DWORD handle_name) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle_name), &mode) != 0;
}

}  // namespace

void use_bytes_as_they_are() {
    // The bytes written and read are the program's own: no line end
    // translation, no Ctrl-Z as the end of a pipe.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

void start() {
    use_bytes_as_they_are();
    // Held until flushed (each question, the report), so the console is never
    // handed part of a UTF-8 sequence.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 14);
    if (is_console(STD_OUTPUT_HANDLE)) {
        const UINT code_page = GetConsoleOutputCP();
        if (code_page == 932) {
            set_mode({Encoding::cp932, false});
            return;
        }
        if (code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
            saved_code_page = code_page;
            std::atexit(restore_code_page);
            SetConsoleCtrlHandler(on_console_event, TRUE);
        }
    }
    set_mode({Encoding::utf8, !said_ambiguous_wide().value_or(false)});
}

void start_quietly() { start(); }

std::vector<std::string> arguments(int, char**) {
    // The console hands over wide characters; argv has them in the ANSI
    // code page, where an Ω may not exist.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (wide == nullptr) return words;
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, word.data(), size, nullptr, nullptr);
        word.resize(word.size() - 1);  // the terminating NUL
        words.push_back(word);
    }
    LocalFree(wide);
    return words;
}

std::optional<std::string> in_locale(char32_t ch) {
    char bytes[8];
    if (mode().encoding == Encoding::utf8) return std::string(bytes, to_utf8(ch, bytes));
    wchar_t wide[2];
    int length = 1;
    if (ch < 0x10000) {
        wide[0] = static_cast<wchar_t>(ch);
    } else {
        wide[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        length = 2;
    }
    BOOL defaulted = FALSE;
    const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, length, bytes, sizeof bytes, nullptr, &defaulted);
    if (size <= 0 || defaulted) return std::nullopt;
    return std::string(bytes, static_cast<std::size_t>(size));
}

void wait_for_key() {
    // _getch reads the console itself, also when the answers come from a
    // pipe; without a console nobody is there to press a key.
    HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (keyboard == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    const bool console = GetConsoleMode(keyboard, &mode) != 0;
    if (console) FlushConsoleInputBuffer(keyboard);  // what was typed ahead
    CloseHandle(keyboard);
    if (!console) return;
    for (;;) {
        const int key = _getch();
        // Function and arrow keys come as 0 or 0xE0 and a second code: no character.
        if (key != 0 && key != 0xE0) return;
        _getch();
    }
}

}  // namespace quelvane::console
