#pragma once

namespace quelvane {

// One run, one design: the questions, the report and the final key. Returns
// the exit status.
int run_dialogue();

// The questions and the report, on the console as it is set: 0 when the
// report is out, 1 when the input ended first or output failed.
int design();

}  // namespace quelvane
