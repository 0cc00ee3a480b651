#include "dialogue/dialogue.h"

#include <cmath>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "console/terminal.h"
#include "filter/elements.h"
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

// Asks until read gives a number that accept takes; a non-number goes with
// the rest of its line. Each question is on screen before its answer is
// waited for. False when the input ends first, or once output fails, as
// nobody can see the questions any more (flush then says why).
template <typename Read, typename Accept>
bool ask(std::u32string_view question, Read read, Accept accept) {
    for (;;) {
        console::write(question);
        if (console::flush() != 0) return false;
        switch (read()) {
            case console::Answer::end:
                return false;
            case console::Answer::not_a_number:
                console::discard_line();
                break;
            case console::Answer::number:
                if (accept()) return true;
                break;
        }
    }
}

bool ask_integer(std::u32string_view question, int low, int high, int& answer) {
    return ask(
        question, [&] { return console::read_integer(answer); }, [&] { return answer >= low && answer <= high; });
}

// The answer in base units: read, times factor, stored to single precision.
// It must be positive and finite, as the element values divide by it, and
// fit what the question asks besides.
template <typename Fits>
bool ask_real(std::u32string_view question, double factor, float& answer, Fits fits) {
    float converted = 0.0f;
    const auto read = [&] {
        float typed = 0.0f;
        const console::Answer read = console::read_real(typed);
        converted = static_cast<float>(typed * factor);
        return read;
    };
    const auto accept = [&] { return converted > 0.0f && std::isfinite(converted) && fits(converted); };
    if (!ask(question, read, accept)) return false;
    answer = converted;
    return true;
}

// The answers as the questions take them: the type t (1 Butterworth, 2
// Bessel, 3 Chebyshev), the kind k (1 low-pass, 2 high-pass), the order n,
// the table's family p, and the cutoff, resistor and capacitor in base units.
struct Answers {
    int t = 0, k = 0, n = 0, p = 0;
    float fc = 0, r = 0, cp = 0;

    Requirements requirements() const {
        return {families[p], k == 1 ? Kind::lowpass : Kind::highpass, n, fc, k == 1 ? r : cp};
    }
};

// The equal element, last of the answers, must leave every element value a
// normal float: an infinite or vanished element is no design.
bool ask_equal_element(std::u32string_view question, double factor, Answers& a, float& answer) {
    return ask_real(question, factor, answer, [&a](float equal) {
        Requirements asked = a.requirements();
        asked.equal = equal;
        return within_single_precision(asked, element_values(asked));
    });
}

bool ask_design(Answers& a) {
    if (!ask_integer(type_question, 1, 3, a.t)) return false;
    if (!ask_integer(kind_question, 1, 2, a.k)) return false;
    if (!ask_integer(order_question, 2, 10, a.n)) return false;
    if (a.t == 3) {
        int ripple = 0;
        if (!ask_integer(ripple_question, 1, 4, ripple)) return false;
        a.p = ripple + 1;
    } else {
        a.p = a.t - 1;
    }
    if (!ask_real(cutoff_question, kilo, a.fc, [](float) { return true; })) return false;
    if (a.k == 1) return ask_equal_element(resistor_question, kilo, a, a.r);
    return ask_equal_element(capacitor_question, nano, a, a.cp);
}

}  // namespace

Ending questions_and_report() {
    console::write(banner);
    Answers answers;
    const bool complete = ask_design(answers);
    if (complete) {
        if (answers.t != 3) console::write(U"\n\n");
        search_data(answers.requirements());
    } else {
        console::write(U"\n");
    }
    // Output that failed is told before an end of input: nobody may have
    // seen the questions.
    if (const int failure = console::flush(); failure != 0) return {Ending::Way::output_failed, failure};
    return {complete ? Ending::Way::report_out : Ending::Way::input_ended};
}

int run_dialogue() {
    console::start();
    const Ending ending = questions_and_report();
    switch (ending.way) {
        case Ending::Way::report_out:
            console::wait_for_key();
            return 0;
        case Ending::Way::input_ended:
            console::tell("quelvane: the input ended before the design was complete\n");
            return 1;
        case Ending::Way::output_failed:
            console::tell_output_failure(ending.failure);
            return 1;
    }
    return 1;
}

}  // namespace quelvane
