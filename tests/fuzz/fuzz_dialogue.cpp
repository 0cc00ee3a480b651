// Hostile input for the number reading and for the whole dialogue, fed from
// memory. The first byte chooses what to run, how output is encoded, and
// whether cursor position reports are dropped from the answers, and whether
// the rest, split at NUL bytes, is also read as the words of a command line
// and as values. The same bytes are also taken as a key press and as keys
// typed during the probe.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command/request.h"
#include "command/values.h"
#include "parts/series.h"
#include "console/echo.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/output.h"
#include "console/source.h"
#include "dialogue/dialogue.h"

namespace {

using namespace quelvane;

void read_numbers() {
    for (int turn = 0;; ++turn) {
        console::Answer answer;
        if (turn % 2 == 0) {
            int value = 0;
            answer = console::read_integer(value);
        } else {
            float value = 0.0f;
            answer = console::read_real(value);
        }
        if (answer == console::Answer::end) return;
        if (answer == console::Answer::not_a_number) console::discard_line();
    }
}

void run_dialogue(int mode) {
    static const console::Mode modes[] = {
        {console::Encoding::utf8, true}, {console::Encoding::utf8, false}, {console::Encoding::cp932, false}};
    console::set_mode(modes[mode % 3]);
    questions_and_report();
}

void read_command_line_words(std::string_view bytes) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        words.emplace_back(bytes.substr(start, end - start));
        for (Unit unit : {Unit::hertz, Unit::ohm, Unit::farad}) {
            const Value v = read_value(words.back(), unit);
            for (Series s : {Series::e6, Series::e24, Series::e192}) nearest_in_series(v.base, s);
        }
        start = end + 1;
    }
    read_command_line(words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    console::produces_character(bytes);
    console::edit(bytes, {});
    if (data[0] & 0x20) read_command_line_words(bytes.substr(1));
    static std::FILE* nowhere = std::fopen("/dev/null", "w");
    std::FILE* input = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "r");
    if (input == nullptr || nowhere == nullptr) return 0;
    console::read_from(input);
    console::write_to(nowhere);
    if (data[0] & 0x10) console::drop_replies_from_input();
    if (data[0] % 4 == 0) {
        read_numbers();
    } else {
        run_dialogue(data[0] % 4 - 1);
    }
    console::read_from(stdin);
    std::fclose(input);
    return 0;
}
