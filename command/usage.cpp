/*
 * Builds the text that --help prints, from three fixed blocks and the table behind
 * format_entries(). usage_text() joins them in reading order and writes the table's part between
 * the second and third blocks. trial_formats() draws on the same table to finish a sentence that
 * the first block leaves open, so a new table entry shows up in the help with no edit here. The
 * rest is typed out by hand, ranges and defaults included, and has to be kept in step with the
 * code that reads the options.
 */
#include "command/formats.h"
#include "command/request.h"

namespace quelvane {

namespace {

// Ends in the middle of a sentence: the --trials entry breaks off after "their spread", and
// usage_text() adds the line that begins "and yield". An option added at the end of this block
// would split that sentence; it belongs before --trials or at the top of the next block.
constexpr const char* before_formats =
    "Usage: quelvane                       the dialogue: questions, then the report\n"
    "       quelvane FAMILY KIND --order=N --cutoff=FREQ ELEMENT [--cutoff-at=AT]\n"
    "                [--series=E | --capacitors=E --resistors=E] [--stopband=FREQ:DB]\n"
    "                [--trials=N ...] [--format=F] [--points=N] [--plot=FILE.svg]\n"
    "       quelvane FAMILY KIND --passband=FREQ:DB [--stopband=FREQ:DB | --order=N]\n"
    "                ELEMENT [...]\n"
    "       quelvane KIND --cutoff=FREQ ELEMENT --stopband=FREQ:DB --format=families\n"
    "       quelvane KIND --passband=FREQ:DB --stopband=FREQ:DB ELEMENT\n"
    "                --format=families\n"
    "       quelvane --help | --version\n"
    "\n"
    "Designs a filter of unity-gain Sallen-Key sections and writes it, asking nothing\n"
    "\n"
    "  FAMILY   --butterworth | --bessel | --chebyshev=RIPPLE\n"
    "           RIPPLE in dB from 0.01 to 3: the table's 0.25, 0.5, 1 and 2,\n"
    "           any other from the family's poles\n"
    "  KIND     --lowpass | --highpass\n"
    "  -n, --order=N        2 to 20 (above 10 from the family's poles); with\n"
    "                       --stopband and without it, the least that\n"
    "                       meets the stop band\n"
    "  -f, --cutoff=FREQ    in Hz: 1500, 1.5k, 1.5kHz, 1k5\n"
    "  --cutoff-at=AT       table (the default): the cutoff as the family's table\n"
    "                       has it (Bessel: the delay; Chebyshev: the ripple edge)\n"
    "                       3db: the design is 3 dB down at the cutoff\n"
    "  --from-poles         the element values from the family's poles, in double\n"
    "                       precision, rather than from its four-figure table\n"
    "  ELEMENT  the element every series position has:\n"
    "  -R, --resistor=R     low-pass, in ohms: 10k, 4k7, 100R, 10kohm\n"
    "  -C, --capacitor=C    high-pass, in farads: 4.7n, 2n2, 470p, 2.2u\n"
    "  --series=E           round every computed element to E6, E12, E24, E48, E96\n"
    "                       or E192, and say what that does to the filter\n"
    "  --capacitors=E       the capacitors from E6, E12 or E24 and\n"
    "  --resistors=E        the resistors from E24, E48, E96 or E192, chosen so that\n"
    "                       the response holds; one alone: the other kind solved\n"
    "  --stopband=FREQ:DB   at least DB below the pass band at FREQ: 5k:40\n"
    "  --passband=FREQ:DB   at most DB down, from 0 dB, up to FREQ (low-pass) or\n"
    "                       from it (high-pass): 20k:0.1; it places the cutoff\n"
    "                       (a Chebyshev's ripple edge there, another family DB\n"
    "                       down there), in place of --cutoff\n"
    "  --trials=N           N random builds with the parts' tolerances, their spread\n";

// Starts on a fresh line because the --trials sentence closes with a newline, and must end with
// one too, since the --format entry follows directly.
constexpr const char* after_trials =
    "  --resistor-tolerance=T   the resistors' tolerance in percent, 1 by default\n"
    "  --capacitor-tolerance=T  the capacitors', 5 by default\n"
    "  --distribution=D     uniform (the default) or normal (the tolerance 3 sigma)\n"
    "  --seed=S             1 by default         --threads=N  every core by default\n"
    "  --passband-tolerance=DB  the builds' pass band within DB of the design\n"
    "  --opamp-gbw=FREQ     every op-amp's gain-bandwidth product, in every figure\n"
    "                       and in the netlist's model: 10M (ideal without it)\n"
    "  --opamp-gain=A       its open-loop gain, 100 dB by default: 120dB\n"
    "  --opamp-output-resistance=R   its output resistance, 0 by default: 50R\n"
    "  --opamp-input-capacitance=C   from each input to ground, 0 by default: 5p\n"
    "  --compensate         the computed parts solved for that op-amp\n"
    "  --noise              the output noise: its rms, density and sources\n"
    "  --temperature=T      of the resistors' noise, 25 C by default\n"
    "  --opamp-noise=V      the op-amps' voltage noise per root hertz: 4n\n"
    "  --opamp-current-noise=A   their current noise per root hertz: 1p\n"
    "  --noise-band=LOW:HIGH     the band of the rms, by default the cutoff/100\n"
    "                       to 100 times it (and to 10 times the GBW)\n"
    "  --opamp-swing=V      the op-amps' peak output: the largest input and the\n"
    "                       dynamic range\n";

// The numbers here are plain text, not taken from constants such as default_points_per_decade, so
// changing a default means changing it here as well.
constexpr const char* after_formats =
    "  --points=N           points a decade of the response and the plot, 10 to\n"
    "                       10000 (50 by default); of --format=step, its rows,\n"
    "                       2 to 1000000 (1000 by default)\n"
    "  --plot-range=LOW:HIGH   the frequencies of the plot and the response\n"
    "  --plot=FILE.svg      also write a Bode plot of the response to FILE.svg;\n"
    "                       --plot=- writes it alone to standard output\n"
    "  -h, --help           this text\n"
    "  --version            the version\n"
    "\n"
    "Values take an SI prefix (p n u m k M G T, in either case but m milli and M\n"
    "mega) and the unit, with at most one space before them; in a marking, the\n"
    "prefix or, for ohms, R stands for the point: 4k7, 2n2, 4R7, R47, 100R.\n"
    "A value no one sells is kept, with a warning on standard error.\n"
    "Exit status: 0 done, 1 output (or the plot) could not be written, no order\n"
    "meets the stop band or no parts build a section, 2 a bad command line.\n";

// 23 blanks, the column where most descriptions start in the fixed blocks. The first lead in
// usage_text() has the same width, so the two must change together.
constexpr std::string_view indent = "                       ";

// "sections, json, response": the formats that take random builds.
std::string trial_formats() {
    std::string names;
    // Names come out in table order. The separator goes before a name rather than after it, so
    // none trails: the first finds names empty and adds "", the second adds ", ". The parentheses
    // around the choice matter, as + binds tighter than ?: and the first name would otherwise be
    // dropped.
    for (const FormatEntry& f : format_entries())
        if (f.takes_trials) names += (names.empty() ? "" : ", ") + std::string(f.name);
    return names;
}

}  // namespace

// Each format's lines, from the table of formats.
std::string usage_text() {
    std::string text = before_formats;
    text += std::string(indent) + "and yield (1 to 10000000; with " + trial_formats() + ")\n";
    text += after_trials;
    // 2 blanks, 10 characters of option and 11 blanks make 23, so the first format's name lines up
    // with those below it.
    std::string_view lead = "  --format=F           ";
    for (const FormatEntry& f : format_entries()) {
        text += lead;
        text += f.name;
        // A newline inside a description is followed by the indent, which keeps continuation lines
        // in the column. The closing newline is added below, so a description should not end with
        // its own: that would leave a line of blanks.
        for (char c : f.description) text += c == '\n' ? "\n" + std::string(indent) : std::string(1, c);
        text += "\n";
        // After the first entry the option's name gives way to blanks, so --format=F is printed
        // once, beside the first format. Both values view string literals, so lead stays valid
        // throughout the loop.
        lead = indent;
    }
    return text + after_formats;
}

}  // namespace quelvane
