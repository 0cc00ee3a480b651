// The program's screen texts, as a person reads them (UTF-8, drawn plain).
#pragma once

#include <string>
#include <string_view>

namespace test {

inline const std::string banner = "             ****  Quelvane  ****\n\n";
inline const std::string type_question = "\n Filter Type       1)Butterworth   2)Bessel   3)Tchebyscheff ";
inline const std::string kind_question = "\n Kind of Filter    1)LPF           2)HPF                     ";
inline const std::string order_question = "\n Stage  n          2 ～ 10                                   ";
inline const std::string ripple_question = "\n Inside Ripple     1)0.25dB  2)0.5dB  3)1.0dB  4)2.0dB       ";
inline const std::string cutoff_question = "\n Cutout Frequency                                       KHz  ";
inline const std::string resistor_question = "\n Resistor of Element                                    KΩ  ";
inline const std::string capacitor_question = "\n Capacitor of Element                                    nF  ";

// The questions asked, one letter each: Type, Kind, Order, riPple, Cutoff,
// Resistor, capacitor (N).
inline std::string questions(std::string_view letters) {
    std::string text;
    for (char letter : letters) {
        switch (letter) {
            case 'T': text += type_question; break;
            case 'K': text += kind_question; break;
            case 'O': text += order_question; break;
            case 'P': text += ripple_question; break;
            case 'C': text += cutoff_question; break;
            case 'R': text += resistor_question; break;
            case 'N': text += capacitor_question; break;
            default: text += "(no question " + std::string(1, letter) + ")"; break;
        }
    }
    return text;
}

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

// Chebyshev 1 dB high-pass, order 8, 2.5 kHz, 4.7 nF.
inline const std::string report_highpass_8 =
    "\n\n"
    "         ┌――    2.38K  ――┐         ┌――   2.02K  ――┐\n"
    "         ｜             ｜＼  ｜         ｜            ｜＼  ｜\n"
    "―  4.70n┴   4.70n ┬─┤+ 〉┴   4.70n ┴  4.70n ┬―┤+ 〉┴\n"
    "                   5.41K｜／                     30.95K｜／   \n"
    "                    ｜                             ｜         \n"
    "                    ≡                             ≡         \n"
    "     After stage     Feedback R    Shunt R \n"
    "        n=5             1.35K      98.30K \n"
    "        n=7           474.20      384.80K \n"
    "\n";

// Bessel low-pass, order 10, 3.3 kHz, 22 kΩ.
inline const std::string report_bessel_lowpass_10 =
    "\n\n"
    "         ┌──  316.78p  ──┐         ┌── 331.46p  ──┐\n"
    "         ｜             ｜＼  ｜         ｜            ｜＼  ｜\n"
    "─ 22.00K┴  22.00K ┬―┤+ 〉┴  22.00K ┴ 22.00K ┬―┤+ 〉┴\n"
    "                 311.73p｜／                    286.74p｜／   \n"
    "                    ｜                             ｜         \n"
    "                    ≡                             ≡         \n"
    "     After stage     Feedback C    Shunt C \n"
    "        n=5           367.42p     238.51p \n"
    "        n=7           448.75p     170.99p \n"
    "        n=9           705.24p      87.91p \n"
    "\n";

// Chebyshev 2 dB low-pass, order 10, 1 Hz, 1.5 MΩ: values in n, u and M.
inline const std::string report_lowpass_micro_mega =
    "\n\n"
    "         ┌──  989.94n  ──┐         ┌──   1.10u  ──┐\n"
    "         ｜             ｜＼  ｜         ｜            ｜＼  ｜\n"
    "─  1.50M┴   1.50M ┬―┤+ 〉┴   1.50M ┴  1.50M ┬―┤+ 〉┴\n"
    "                 313.74n｜／                     47.09n｜／   \n"
    "                    ｜                             ｜         \n"
    "                    ≡                             ≡         \n"
    "     After stage     Feedback C    Shunt C \n"
    "        n=5             1.38u      15.90n \n"
    "        n=7             2.15u       6.48n \n"
    "        n=9             6.25u       1.82n \n"
    "\n";

// Chebyshev 2 dB high-pass, order 9, 1 Hz, 1.59 pF: values in p, G and T.
inline const std::string report_highpass_giga_tera =
    "\n\n"
    "                      ┌――    5.92G  ――┐         ┌――   9.25G  ――┐\n"
    "                      ｜             ｜＼  ｜         ｜            ｜＼  ｜\n"
    "―   1.59p ┬―  1.59p┴   1.59p ┬─┤+ 〉┴   1.59p ┴  1.59p ┬―┤+ 〉┴\n"
    "         11.46G               234.42G｜／                    463.41G｜／   \n"
    "           ｜                    ｜                             ｜         \n"
    "           ≡                    ≡                             ≡         \n"
    "     After stage     Feedback R    Shunt R \n"
    "        n=6             6.04G       1.27T \n"
    "        n=8             2.10G       4.70T \n"
    "\n";

// Butterworth order 2 at cutoffs of 1e-30 kHz and 1e30 kHz, where most
// equal elements put the others beyond single precision. The product of
// cutoff and equal element is that of the 1 kHz, 10 kΩ design times a power
// of 1000, so the mantissas are those of report_lowpass_2, in other prefixes
// (none below pico).

// Low-pass, 1e-30 kHz, 10 TΩ.
inline const std::string report_lowpass_2_tera =
    "\n\n"
    "         ┌──   22.51T  ──┐\n"
    "         ｜             ｜＼  ｜\n"
    "─ 10.00T┴  10.00T ┬―┤+ 〉┴\n"
    "                  11.25T｜／   \n"
    "                    ｜         \n"
    "                    ≡         \n"
    " \n";

// Low-pass, 1e30 kHz, 10 nΩ: capacitors of 1e-26 F and less.
inline const std::string report_lowpass_2_below_pico =
    "\n\n"
    "         ┌──   22.51   ──┐\n"
    "         ｜             ｜＼  ｜\n"
    "─ 10.00n┴  10.00n ┬―┤+ 〉┴\n"
    "                  11.25 ｜／   \n"
    "                    ｜         \n"
    "                    ≡         \n"
    " \n";

// High-pass, 1e-30 kHz, 10 TF.
inline const std::string report_highpass_2_tera =
    "\n\n"
    "         ┌――   11.25T  ――┐\n"
    "         ｜             ｜＼  ｜\n"
    "― 10.00T┴  10.00T ┬─┤+ 〉┴\n"
    "                  22.51T｜／   \n"
    "                    ｜         \n"
    "                    ≡         \n"
    " \n";

// High-pass, 1e30 kHz, 10 pF: resistors of 1e-23 Ω and less.
inline const std::string report_highpass_2_below_pico =
    "\n\n"
    "         ┌――   11.25   ――┐\n"
    "         ｜             ｜＼  ｜\n"
    "― 10.00p┴  10.00p ┬─┤+ 〉┴\n"
    "                  22.51 ｜／   \n"
    "                    ｜         \n"
    "                    ≡         \n"
    " \n";

}  // namespace test
