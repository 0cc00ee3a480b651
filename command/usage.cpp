#include "command/request.h"

namespace quelvane {

const char usage[] =
    "Usage: quelvane                       the dialogue: questions, then the report\n"
    "       quelvane FAMILY KIND --order=N --cutoff=FREQ ELEMENT [--series=E] [--format=F]\n"
    "                [--plot=FILE.svg]\n"
    "       quelvane --help | --version\n"
    "\n"
    "Designs a filter of unity-gain Sallen-Key sections and writes it, asking nothing.\n"
    "\n"
    "  FAMILY   --butterworth | --bessel | --chebyshev=RIPPLE\n"
    "           RIPPLE in dB: 0.25, 0.5, 1 or 2\n"
    "  KIND     --lowpass | --highpass\n"
    "  -n, --order=N        2 to 10\n"
    "  -f, --cutoff=FREQ    in Hz: 1500, 1.5k, 1.5kHz, 1k5\n"
    "  ELEMENT  the element every series position has:\n"
    "  -R, --resistor=R     low-pass, in ohms: 10k, 4k7, 100R, 10kohm\n"
    "  -C, --capacitor=C    high-pass, in farads: 4.7n, 2n2, 470p, 2.2u\n"
    "  --series=E           round every computed element to E6, E12, E24, E48, E96\n"
    "                       or E192, and say what that does to the filter\n"
    "  --format=F           drawing (the default): the report's drawing and table\n"
    "                       sections: every section's parts, f0, Q and op-amp GBW\n"
    "                       spice: a netlist for ngspice\n"
    "                       json: the design and its sections as numbers\n"
    "                       response: magnitude, phase and group delay as CSV\n"
    "  --plot=FILE.svg      also write a Bode plot of the response to FILE.svg\n"
    "  -h, --help           this text\n"
    "  --version            the version\n"
    "\n"
    "Values take an SI prefix (p n u m k M G T, in either case but m milli and M\n"
    "mega) and the unit, with at most one space before them; in a marking, the\n"
    "prefix or, for ohms, R stands for the point: 4k7, 2n2, 4R7, R47, 100R.\n"
    "A value no one sells is kept, with a warning on standard error.\n"
    "Exit status: 0 done, 1 output (or the plot) could not be written, 2 a bad\n"
    "command line.\n";

}  // namespace quelvane
