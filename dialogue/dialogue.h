#pragma once

namespace quelvane {

// One run, one design: the questions, the report and the final key. Returns
// the exit status.
int run_dialogue();

// How the questions and the report ended: the report out, the input ended
// before the design was complete, or output could not be written.
struct Ending {
    enum class Way { report_out, input_ended, output_failed } way = Way::report_out;
    int failure = 0;  // output_failed: why, as console::flush returned it
};

// The questions and the report, on the console as it is set.
Ending questions_and_report();

}  // namespace quelvane
