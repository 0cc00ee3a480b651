// The op-amp every section is built with: ideal, or a real one's
// gain-bandwidth product, open-loop gain, output resistance and input
// capacitance.
#pragma once

namespace quelvane {

// A(s) = A0 / (1 + s A0 / (2 pi gbw)); the output through the output
// resistance; the input capacitance from each input to ground.
struct OpAmp {
    double gbw_hz = 0;  // 0 for an ideal op-amp, whose other figures are then not read
    double gain_db = 100;
    double output_resistance_ohm = 0;
    double input_capacitance_f = 0;

    bool ideal() const { return gbw_hz == 0; }
};

}  // namespace quelvane
