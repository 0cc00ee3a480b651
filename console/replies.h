// Cursor position reports (ESC [ row ; column R), which a terminal sends in
// answer to ESC [ 6 n, recognized one byte at a time.
#pragma once

namespace quelvane::console {

class Reply {
public:
    enum class Step { more, done, not_a_reply };

    // Takes the next byte of a possible report, the first being its ESC.
    Step take(char byte);
    int row() const { return row_; }
    int column() const { return column_; }

private:
    enum class Part { escape, bracket, row, column } part_ = Part::escape;
    int digits_ = 0;
    int row_ = 0;
    int column_ = 0;
};

}  // namespace quelvane::console
