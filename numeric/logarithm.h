// The natural logarithm from + - * / alone. The C libraries' log differ in
// the last bit between platforms (glibc and the Windows runtime do); this
// one gives the same bits on all of them, within an ulp of the true value.
#pragma once

namespace quelvane {

// -infinity for 0, NaN for a negative number or NaN, infinity for infinity.
double natural_log(double x);

// 10 log10(power): a power ratio in decibels.
double decibels(double power);

}  // namespace quelvane
