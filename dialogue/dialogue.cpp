#include "dialogue/dialogue.h"

#include <cmath>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "console/terminal.h"
#include "design/state.h"
#include "report/search_data.h"

namespace quelvane {

namespace {

constexpr std::u32string_view banner = U"             ****  Quelvane  ****\n\n";
constexpr std::u32string_view type_question = U"\n Filter Type       1)Butterworth   2)Bessel   3)Tchebyscheff ";
constexpr std::u32string_view kind_question = U"\n Kind of Filter    1)LPF           2)HPF                     ";
constexpr std::u32string_view order_question = U"\n Stage  n          2 ～ 10                                   ";
constexpr std::u32string_view ripple_question = U"\n Inside Ripple     1)0.25dB  2)0.5dB  3)1.0dB  4)2.0dB       ";
constexpr std::u32string_view cutoff_question = U"\n Cutout Frequency                                       KHz  ";
constexpr std::u32string_view resistor_question = U"\n Resistor of Element                                    KΩ  ";
constexpr std::u32string_view capacitor_question = U"\n Capacitor of Element                                    nF  ";

constexpr float kilo = 1000.0f;
constexpr double nano = 1.0e-9;

// Puts the question on screen before waiting for its answer; false once
// output fails, as nobody can see the questions any more.
bool ask(std::u32string_view question) {
    console::write(question);
    return console::flush();
}

// Asks until the answer is a number from low to high; whatever follows a
// non-number on its line goes with it. False when the input ends first.
bool ask_integer(std::u32string_view question, int low, int high, int& answer) {
    for (;;) {
        if (!ask(question)) return false;
        switch (console::read_integer(answer)) {
            case console::Answer::end:
                return false;
            case console::Answer::not_a_number:
                console::discard_line();
                break;
            case console::Answer::number:
                if (answer >= low && answer <= high) return true;
                break;
        }
    }
}

// Asks until the answer, times factor and stored to single precision, is
// positive and finite: the element values divide by it.
bool ask_real(std::u32string_view question, double factor, float& answer) {
    for (;;) {
        if (!ask(question)) return false;
        switch (console::read_real(answer)) {
            case console::Answer::end:
                return false;
            case console::Answer::not_a_number:
                console::discard_line();
                break;
            case console::Answer::number:
                answer = static_cast<float>(answer * factor);
                if (answer > 0.0f && std::isfinite(answer)) return true;
                break;
        }
    }
}

bool ask_design() {
    int answer = 0;
    if (!ask_integer(type_question, 1, 3, answer)) return false;
    t = static_cast<std::int16_t>(answer);
    if (!ask_integer(kind_question, 1, 2, answer)) return false;
    k = static_cast<std::int16_t>(answer);
    if (!ask_integer(order_question, 2, 10, answer)) return false;
    n = static_cast<std::int16_t>(answer);
    if (t == 3) {
        if (!ask_integer(ripple_question, 1, 4, answer)) return false;
        p = static_cast<std::int16_t>(answer + 1);
    } else {
        p = static_cast<std::int16_t>(t - 1);
    }
    if (!ask_real(cutoff_question, kilo, fc)) return false;
    if (k == 1) return ask_real(resistor_question, kilo, r);
    return ask_real(capacitor_question, nano, cp);
}

}  // namespace

int design() {
    console::write(banner);
    if (!ask_design()) {
        console::write(U"\n");
        console::flush();
        return 1;
    }
    if (t != 3) console::write(U"\n\n");
    search_data();
    return console::flush() ? 0 : 1;
}

int main() {
    console::start();
    const int status = design();
    if (status == 0) console::wait_for_key();
    return status;
}

}  // namespace quelvane
