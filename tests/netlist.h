// A design as the tests' own circuit and as the tests' own ngspice netlist:
// each part by its reference, each op-amp the subcircuit
//     .subckt opamp inp inn out
//     Gin 0 mid inpx inn 1           v(mid) = A(s) (v(inpx) - v(inn))
//     Rdc mid 0 {A0} noisy=0
//     Cint mid 0 {1/(2 pi GBW)}
//     Eout e 0 mid 0 1
//     Rout e out {Rout} noisy=0
//     Cinp inp 0 {Cin}
//     Cinn inn 0 {Cin}
// and, for noise, e_n between the pin inp and the amplifier's own input
// inpx and i_n into each pin, each a resistor's thermal noise held apart by
// a controlled source. An ideal op-amp is Eout out 0 inpx 0 1.
#pragma once

#include <string>

#include "filter_circuit.h"
#include "filter/design.h"

namespace test {

FilterCircuit filter_of(const quelvane::Design& design);

// Noise sources of the op-amps; none for zero densities.
struct NetlistNoise {
    double voltage = 0;  // V/sqrt(Hz)
    double current = 0;  // A/sqrt(Hz)
    double celsius = 27;
};

// The netlist with its input vin (ac 1), the last section's output out and
// each section k's nodes sKa, (sKb,) sKp, sKo; control is the .control
// block's body.
std::string netlist_of(const FilterCircuit& filter, const std::string& control, const NetlistNoise& noise = {});

// ngspice's Boltzmann constant, which its resistors' noise is of: in
// ngspice-39 CODATA 2014's, not the 1.3806226e-23 of older SPICEs, as its
// own figure for a resistor's noise shows.
constexpr double spice_boltzmann = 1.38064852e-23;

}  // namespace test
