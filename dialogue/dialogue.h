#pragma once

namespace quelvane {

// One run, one design: the questions, the report and the final key. Returns
// the exit status.
int main();

}  // namespace quelvane
