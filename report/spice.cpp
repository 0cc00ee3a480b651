#include "report/spice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "numeric/elementary.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// As the sections table writes it, in ASCII: 10.00 kohm, 2.200 uF.
std::string ascii(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) {
        if (ch == U'Ω') {
            out += "ohm";
        } else if (ch == U'µ') {
            out += 'u';
        } else {
            out += static_cast<char>(ch < 0x80 ? ch : '?');
        }
    }
    return out;
}

std::string hertz(double value) { return ascii(quantity(value, U"Hz").view()); }

std::string node(int section, char which, int count) {
    if (which == 'o' && section == count) return "out";
    std::string name = "s";
    name += std::to_string(section);
    return name += which;
}

std::string input_of(int section, int count) { return section == 1 ? "in" : node(section - 1, 'o', count); }

// The least GBW that makes the op-amps ideal for this design: a power of ten
// a thousand times what its most demanding section needs.
double ideal_gbw(double most_needed) {
    double gbw = 1;
    while (gbw < most_needed * 1000) gbw *= 10;
    return gbw;
}

void line(std::string& out, const std::string& name, const std::string& a, const std::string& b, double value) {
    out += name + " " + a + " " + b + " " + spice_number(value) + "\n";
}

// A series element from node a to b, then an element to c (0: ground).
void add_section(std::string& out, const Section& s, const Figures& f, int number, int count) {
    const std::string in = input_of(number, count), o = node(number, 'o', count), p = node(number, 'p', count);
    out += "\n* Section " + std::to_string(number);
    if (s.order == 3) {
        out += ", three-pole: real pole " + hertz(f.pole_hz) + ",";
    } else {
        out += ":";
    }
    out += " f0 " + hertz(f.f0_hz) + ", Q " + ascii(plain_figure(f.q).view()) + "\n";
    const auto series = [&](int i, const std::string& a, const std::string& b) {
        line(out, reference_of(s.series[i]), a, b, s.series[i].value);
    };
    const auto element = [&](int i, const std::string& a, const std::string& b) {
        line(out, reference_of(s.computed[i]), a, b, s.computed[i].value);
    };
    if (s.order == 3) {
        const std::string a = node(number, 'a', count), b = node(number, 'b', count);
        series(0, in, a);
        element(0, a, "0");
        series(1, a, b);
        element(1, b, o);
        series(2, b, p);
        element(2, p, "0");
    } else {
        const std::string a = node(number, 'a', count);
        series(0, in, a);
        element(0, a, o);
        series(1, a, p);
        element(1, p, "0");
    }
    out += "XU" + std::to_string(number) + " " + p + " " + o + " " + o + " opamp\n";
}

// The op-amps made ideal: a single-pole one of a GBW set once, far above
// what the most demanding section needs.
void add_ideal_opamp(std::string& out, double most_needed, int most_demanding) {
    out += "\n* The op-amps' gain-bandwidth product in Hz. This one makes them ideal for\n";
    out += "* this design; a real part needs at least " + hertz(most_needed) + " (section " +
           std::to_string(most_demanding) + ").\n";
    out += ".param gbw=" + spice_rounded(ideal_gbw(most_needed), 7) + "\n";
    out += "\n* A single-pole op-amp, A(s) = 2*pi*gbw/s (above a corner far below the sweep).\n";
    out += ".subckt opamp inp inn out\n";
    out += "Gin 0 mid inp inn 1\n";
    out += "Cint mid 0 {1/(6.283185307179586*gbw)}\n";
    out += "Rdc mid 0 1g\n";
    out += "Eout out 0 mid 0 1\n";
    out += ".ends opamp\n";
}

// ngspice's own Boltzmann constant, of which its resistors' noise is: a
// noise source made of a resistor must use it to give the density asked.
constexpr double spice_boltzmann = 1.38064852e-23;

// The op-amp's noise as resistors of that thermal noise, held apart from
// the circuit by controlled sources: e_n between the pin and the
// amplifier's own input inpx, i_n into each pin.
void add_opamp_noise(std::string& out, const NoiseAsked& noise) {
    const double four_kt = 4 * spice_boltzmann * (noise.temperature_c + 273.15);
    if (noise.opamp_voltage > 0) {
        out += "Ren nen 0 " + spice_rounded(noise.opamp_voltage * noise.opamp_voltage / four_kt, 9) + "\n";
        out += "Een inpx inp nen 0 1\n";
    } else {
        out += "Vpin inpx inp 0\n";
    }
    if (noise.opamp_current > 0) {
        const std::string ohms = spice_rounded(four_kt / (noise.opamp_current * noise.opamp_current), 9);
        out += "Rinp ninp 0 " + ohms + "\nVinp ninp 0 0\nFinp 0 inp Vinp 1\n";
        out += "Rinn ninn 0 " + ohms + "\nVinn ninn 0 0\nFinn 0 inn Vinn 1\n";
    }
}

// The op-amp given, as the program computes with it, and its noise when the
// noise is asked for (the gain's and the output resistance's resistors make
// none: they model the op-amp, not parts on the board).
void add_opamp(std::string& out, const OpAmp& a, const NoiseAsked& noise) {
    const std::string input = noise.wanted ? "inpx" : "inp";
    const std::string quiet = noise.wanted ? " noisy=0" : "";
    if (a.ideal()) {
        out += "\n* The op-amps ideal: the output follows the + input.\n";
        out += ".subckt opamp inp inn out\n";
        out += "Eout out 0 " + input + " 0 1\n";
    } else {
        const double gain = math::pow(10.0, a.gain_db / 20);
        out += "\n* The op-amps: A(s) = a0 / (1 + s*a0/(2*pi*gbw)), the output through rout,\n";
        out += "* cin from each input to ground.\n";
        out += ".param gbw=" + spice_rounded(a.gbw_hz, 7) + " a0=" + spice_rounded(gain, 7) + "\n";
        out += ".subckt opamp inp inn out\n";
        out += "Gin 0 mid " + input + " inn 1\n";
        out += "Rdc mid 0 {a0}" + quiet + "\n";
        out += "Cint mid 0 {1/(6.283185307179586*gbw)}\n";
        if (a.output_resistance_ohm > 0) {
            out += "Eout e 0 mid 0 1\n";
            out += "Rout e out " + spice_number(a.output_resistance_ohm) + quiet + "\n";
        } else {
            out += "Eout out 0 mid 0 1\n";
        }
        if (a.input_capacitance_f > 0) {
            out += "Cinp inp 0 " + spice_number(a.input_capacitance_f) + "\n";
            out += "Cinn inn 0 " + spice_number(a.input_capacitance_f) + "\n";
        }
    }
    if (noise.wanted) add_opamp_noise(out, noise);
    out += ".ends opamp\n";
}

// Scientific digits ("1.234e-05") in SPICE's engineering form: "12.34u".
std::string engineering(std::string_view text, std::size_t least_digits) {
    const std::size_t e = text.find('e');
    std::string significant;
    for (char c : text.substr(0, e))
        if (c != '.') significant += c;
    // Trailing zeros say nothing, unless they are asked for.
    while (significant.size() > std::max<std::size_t>(least_digits, 1) && significant.back() == '0') significant.pop_back();
    int exponent = 0;
    // from_chars takes no plus sign.
    const std::size_t exponent_at = text[e + 1] == '+' ? e + 2 : e + 1;
    std::from_chars(text.data() + exponent_at, text.data() + text.size(), exponent);
    while (significant.size() < least_digits) significant += '0';
    int step = exponent >= 0 ? exponent / 3 * 3 : -((-exponent + 2) / 3 * 3);
    if (step < -15) step = -15;
    if (step > 12) step = 12;
    const std::string_view suffix = prefix_for(step)->spice;
    // The point after the digits that stand before it at this suffix.
    int whole = exponent - step + 1;
    std::string mantissa;
    if (whole <= 0) {
        mantissa = "0.";
        mantissa.append(static_cast<std::size_t>(-whole), '0');
        whole = 0;
    }
    while (static_cast<int>(significant.size()) < whole) significant += '0';
    mantissa.append(significant, 0, static_cast<std::size_t>(whole));
    if (static_cast<int>(significant.size()) > whole) {
        if (whole > 0) mantissa += '.';
        mantissa.append(significant, static_cast<std::size_t>(whole));
    }
    return mantissa += suffix;
}

}  // namespace

std::string spice_number(double value, std::size_t least_digits) {
    if (!std::isfinite(value) || value <= 0) return "0";
    char digits[40];
    // The shortest digits that give back the same float, where the value is
    // one (the report's values, and the series'); else the double's.
    const float single = static_cast<float>(value);
    const auto end = single == value
                         ? std::to_chars(digits, digits + sizeof digits, single, std::chars_format::scientific).ptr
                         : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr;
    return engineering({digits, static_cast<std::size_t>(end - digits)}, least_digits);
}

std::string spice_rounded(double value, int significant) {
    if (!std::isfinite(value) || value <= 0) return "0";
    char digits[40];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, significant - 1).ptr;
    return engineering({digits, static_cast<std::size_t>(end - digits)}, 1);
}

std::string netlist(const Result& r) {
    const Design& d = r.built;
    const int count = d.count;
    const double most_needed = r.analysis.largest_gbw_hz;
    const int most_demanding = r.analysis.largest_gbw_section;
    std::string out = "quelvane: " + ascii(design_title(r.asked, r.choice, r.opamp)) + "\n";
    out += "\n* The op-amps' " + ascii(gbw_needed(r.gbw_for_passband_hz, r.gbw_for_passband_compensated_hz)) + ".\n";
    if (r.opamp.ideal() && !r.noise_asked.wanted) {
        add_ideal_opamp(out, most_needed, most_demanding);
    } else {
        add_opamp(out, r.opamp, r.noise_asked);
    }
    out += "\nV1 in 0 dc 0 ac 1\n";
    for (int i = 0; i < count; ++i) add_section(out, d.sections[i], r.analysis.sections[i].built, i + 1, count);
    // Seven digits, as a float's shortest ones could miss a point of the sweep.
    out += "\n.ac dec 50 " + spice_rounded(r.sweep_low_hz, 7) + " " + spice_rounded(r.sweep_high_hz, 7) + "\n";
    out += "* The output's magnitude in dB and phase in radians.\n";
    out += ".print ac vdb(out) vp(out)\n";
    if (r.noise_asked.wanted) {
        out += "\n* The noise at the output over its band, at the temperature asked (in C).\n";
        char celsius[48];
        out += ".temp " + std::string(celsius, decimal_text(r.noise_asked.temperature_c, 7, celsius)) + "\n";
        out += ".noise v(out) V1 dec 400 " + spice_rounded(r.noise.low_hz, 7) + " " + spice_rounded(r.noise.high_hz, 7) +
               " 1\n";
        // Batch mode runs an analysis only with something to print: the
        // density, the rms over the band and every source's part of them.
        out += ".print noise all\n";
    }
    out += ".end\n";
    return out;
}

}  // namespace quelvane
