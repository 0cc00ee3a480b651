/*
 * Turns a design into plain part values and names, then writes those as ngspice text. filter_of
 * does the first step and netlist_of the second, chaining the sections from in to out, with every
 * section calling one shared op-amp subcircuit. The two rely on a fixed layout of six names a
 * section, three series and then three computed, whatever its order.
 */
#include "netlist.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace test {

namespace {

// Seventeen significant digits carry a double through text unchanged, so ngspice works with the
// same values as the tests.
std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Only the last section's output is called out: three sections end in s1o, s2o and out.
std::string node(std::size_t section, char which, std::size_t count) {
    if (which == 'o' && section + 1 == count) return "out";
    std::string name = "s";
    name += std::to_string(section + 1);
    return name += which;
}

std::string subcircuit(const OpAmpModel& op, const NetlistNoise& noise) {
    std::string out = ".subckt opamp inp inn out\n";
    // A GBW of 0 selects the ideal op-amp, and the other figures of op are then not read.
    if (op.gbw_hz == 0) {
        out += "Eout out 0 inpx 0 1\n";
    } else {
        // Gin's current into Rdc gives a DC gain of A0, and Cint sets the pole at GBW/A0: with 1
        // MHz and A0 = 1e5, Cint is 0.159 uF and the pole is at 10 Hz.
        out += "Gin 0 mid inpx inn 1\n";
        out += "Rdc mid 0 " + number(op.a0) + " noisy=0\n";
        out += "Cint mid 0 " + number(1 / (2 * std::numbers::pi * op.gbw_hz)) + "\n";
        out += "Eout e 0 mid 0 1\n";
        // With no output resistance a zero-volt source joins e to out, so no zero-ohm resistor is
        // written.
        out += op.rout > 0 ? "Rout e out " + number(op.rout) + " noisy=0\n" : "Vout e out 0\n";
        if (op.cin > 0) out += "Cinp inp 0 " + number(op.cin) + "\nCinn inn 0 " + number(op.cin) + "\n";
    }
    const double four_kt = 4 * spice_boltzmann * (noise.celsius + 273.15);
    if (noise.voltage > 0) {
        // A resistor's noise density squared is 4kTR, so R = e_n^2/4kT: 4 nV at 27 degrees takes
        // about 965 ohms.
        out += "Ren nen 0 " + number(noise.voltage * noise.voltage / four_kt) + "\n";
        out += "Een inpx inp nen 0 1\n";
    } else {
        // The amplifier reads inpx, so without voltage noise it must still be tied to the pin.
        out += "Vpin inpx inp 0\n";
    }
    if (noise.current > 0) {
        // Here R = 4kT/i_n^2, about 16.6 kohm for 1 pA at 27 degrees. The zero-volt source shorts
        // the resistor and senses its noise current, which the F source copies into the pin. Each
        // pin has its own resistor, so the two noises are independent.
        const std::string ohms = number(four_kt / (noise.current * noise.current));
        out += "Rinp ninp 0 " + ohms + "\nVinp ninp 0 0\nFinp 0 inp Vinp 1\n";
        out += "Rinn ninn 0 " + ohms + "\nVinn ninn 0 0\nFinn 0 inn Vinn 1\n";
    }
    return out + ".ends\n";
}

}  // namespace

FilterCircuit filter_of(const quelvane::Design& design) {
    FilterCircuit f;
    for (int k = 0; k < design.count; ++k) {
        const quelvane::Section& s = design.sections[k];
        SectionCircuit c;
        c.lowpass = s.kind == quelvane::Kind::lowpass;
        c.order = s.order;
        for (int i = 0; i < 3; ++i) {
            c.series[i] = s.series[i].value;
            c.elements[i] = s.computed[i].value;
        }
        f.sections.push_back(c);
        // A two-pole section's unused third places are named too, which keeps netlist_of's index
        // 6k + 3 + i right.
        for (const quelvane::Part* parts : {s.series, s.computed})
            for (int i = 0; i < 3; ++i) {
                std::string name(1, parts[i].letter);
                f.names.push_back(name += std::to_string(parts[i].number));
            }
    }
    const quelvane::OpAmp& op = design.opamp;
    // The gain goes from decibels to a ratio, 100 dB to 1e5. An ideal op-amp leaves f.opamp at its
    // defaults.
    if (!op.ideal()) f.opamp = {op.gbw_hz, std::pow(10.0, op.gain_db / 20), op.output_resistance_ohm, op.input_capacitance_f};
    return f;
}

std::string netlist_of(const FilterCircuit& f, const std::string& control, const NetlistNoise& noise) {
    std::string out = "* the whole filter\nvin in 0 dc 0 ac 1\n";
    const std::size_t count = f.sections.size();
    for (std::size_t k = 0; k < count; ++k) {
        const SectionCircuit& s = f.sections[k];
        const std::string in = k == 0 ? "in" : node(k - 1, 'o', count);
        const std::string a = node(k, 'a', count), b = node(k, 'b', count), p = node(k, 'p', count),
                          o = node(k, 'o', count);
        const auto part = [&](int index, bool series, const std::string& from, const std::string& to) {
            const std::string& name = f.names[6 * k + (series ? 0 : 3) + static_cast<std::size_t>(index)];
            out += name + " " + from + " " + to + " " + number(series ? s.series[index] : s.elements[index]) + "\n";
        };
        // Any order other than 3 is wired as two poles. In both forms one computed part returns to
        // the output o and the last one goes from p to ground.
        if (s.order == 3) {
            part(0, true, in, a), part(1, true, a, b), part(2, true, b, p);
            part(0, false, a, "0"), part(1, false, b, o), part(2, false, p, "0");
        } else {
            part(0, true, in, a), part(1, true, a, p);
            part(0, false, a, o), part(1, false, p, "0");
        }
        // The inverting input is tied to the output, which makes the op-amp a unity-gain follower
        // of p.
        out += "XU" + std::to_string(k + 1) + " " + p + " " + o + " " + o + " opamp\n";
    }
    out += subcircuit(f.opamp, noise);
    // Must be the temperature that four_kt used, or the noise resistors would give other densities
    // than those asked for.
    out += ".temp " + number(noise.celsius) + "\n";
    return out + ".control\nset wr_singlescale\n" + control + "\n.endc\n.end\n";
}

}  // namespace test
