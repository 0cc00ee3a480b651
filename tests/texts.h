// The program's screen texts, as a person reads them (UTF-8, drawn plain).
#pragma once

#include <string>

namespace test {

inline const std::string banner = "             ****  Quelvane  ****\n\n";
inline const std::string type_question = "\n Filter Type       1)Butterworth   2)Bessel   3)Tchebyscheff ";
inline const std::string kind_question = "\n Kind of Filter    1)LPF           2)HPF                     ";
inline const std::string order_question = "\n Stage  n          2 ～ 10                                   ";
inline const std::string ripple_question = "\n Inside Ripple     1)0.25dB  2)0.5dB  3)1.0dB  4)2.0dB       ";
inline const std::string cutoff_question = "\n Cutout Frequency                                       KHz  ";
inline const std::string resistor_question = "\n Resistor of Element                                    KΩ  ";
inline const std::string capacitor_question = "\n Capacitor of Element                                    nF  ";

// Butterworth low-pass, order 2, 1 kHz, 10 kΩ, from the report's own "\n\n".
inline const std::string report_lowpass_2 =
    "\n\n"
    "         ┌──   22.51n  ──┐\n"
    "         ｜             ｜＼  ｜\n"
    "─ 10.00K┴  10.00K ┬―┤+ 〉┴\n"
    "                  11.25n｜／   \n"
    "                    ｜         \n"
    "                    ≡         \n"
    " \n";

// Butterworth low-pass, order 7, 1 kHz, 10 kΩ.
inline const std::string report_lowpass_7 =
    "\n\n"
    "                      ┌──   24.38n  ──┐         ┌──  25.53n  ──┐\n"
    "                      ｜             ｜＼  ｜         ｜            ｜＼  ｜\n"
    "―  10.00K ┬─ 10.00K┴  10.00K ┬―┤+ 〉┴  10.00K ┴ 10.00K ┬―┤+ 〉┴\n"
    "         21.27n                 7.77n｜／                      9.92n｜／   \n"
    "           ｜                    ｜                             ｜         \n"
    "           ≡                    ≡                             ≡         \n"
    "     After stage     Feedback C    Shunt C \n"
    "        n=6            71.52n       3.54n \n"
    "\n";

// Butterworth high-pass, order 3, 1 kHz, 10 nF.
inline const std::string report_highpass_3 =
    "\n\n"
    "                      ┌――    4.49K  ――┐\n"
    "                      ｜             ｜＼  ｜\n"
    "―  10.00n ┬― 10.00n┴  10.00n ┬─┤+ 〉┴\n"
    "         11.43K                78.60K｜／   \n"
    "           ｜                    ｜         \n"
    "           ≡                    ≡         \n"
    " \n";

}  // namespace test
