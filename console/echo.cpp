/*
 * Replays keys byte by byte into two buffers: what the line holds, and what a terminal would have
 * drawn meanwhile. Erasing shortens the first but adds to the second, since wiping a character is
 * output too. Finished lines stay in the input, and neither erase nor kill reaches back into them.
 */
#include "console/echo.h"

namespace quelvane::console {

namespace {

bool is_control(char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f'; }

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

class Editor {
public:
    Editor(const LineEditing& how, Typed& typed) : how_(how), typed_(typed) {}

    void take(char byte) {
        // Unsigned, so that byte 0xFF cannot equal the -1 that means no such key.
        const int code = static_cast<unsigned char>(byte);
        if (code == how_.erase) {
            erase();
        } else if (code == how_.kill) {
            while (line_start_ < typed_.input_length) erase();
        } else {
            add(byte);
        }
    }

private:
    void show(std::string_view bytes) {
        if (!how_.echo) return;
        for (char b : bytes)
            if (typed_.echo_length < sizeof typed_.echo) typed_.echo[typed_.echo_length++] = b;
    }

    void add(char byte) {
        // A byte that finds no room is not echoed either, so the echo shows nothing the line
        // lacks.
        if (typed_.input_length == Typed::capacity) return;
        typed_.input[typed_.input_length++] = byte;
        if (byte == '\n') {
            show(how_.newline_as_crlf ? "\r\n" : "\n");
            line_start_ = typed_.input_length;
        } else if (byte != '\t' && is_control(byte) && how_.control_as_caret) {
            // Flipping bit 6 gives the letter: 0x03 shows as ^C, 0x7f as ^?.
            const char caret[] = {'^', static_cast<char>(byte ^ 0x40)};
            show({caret, 2});
        } else {
            show({&byte, 1});
        }
    }

    // The last character of the line, as many columns as it was shown in.
    void erase() {
        if (line_start_ == typed_.input_length) return;
        std::size_t length = typed_.input_length;
        // Steps back to the lead byte, so C2 B5 goes as one character, but never past the line's
        // start.
        do {
            --length;
        } while (how_.utf8 && length > line_start_ && is_continuation(typed_.input[length]));
        const char last = typed_.input[length];
        typed_.input_length = length;
        if (!how_.erase_visibly) {
            const char shown = static_cast<char>(how_.erase);
            show({&shown, 1});
            return;
        }
        const int columns = last != '\t' && is_control(last) && how_.control_as_caret ? 2 : 1;
        for (int i = 0; i < columns; ++i) show("\b \b");
    }

    const LineEditing& how_;
    Typed& typed_;
    std::size_t line_start_ = 0;
};

}  // namespace

Typed edit(std::string_view keys, const LineEditing& how) {
    Typed typed;
    Editor editor(how, typed);
    for (char byte : keys) editor.take(byte);
    return typed;
}

}  // namespace quelvane::console
