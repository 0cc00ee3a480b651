#include "command/command_line.h"

#include <cstdio>
#include <string>

#include "command/plausible.h"
#include "command/request.h"
#include "console/file.h"
#include "console/output.h"
#include "console/terminal.h"
#include "analysis/cutoff.h"
#include "tolerances/montecarlo.h"
#include "result/result.h"
#include "analysis/stopband.h"
#include "report/bom.h"
#include "report/families.h"
#include "report/names.h"
#include "report/quantity.h"
#include "report/json.h"
#include "report/plot.h"
#include "report/response_csv.h"
#include "report/search_data.h"
#include "report/sections.h"
#include "report/spice.h"

#ifndef QUELVANE_VERSION
#define QUELVANE_VERSION "0"
#endif

namespace quelvane {

namespace {

// On standard error, in the locale's characters.
void tell(const std::string& text) {
    console::start_quietly();
    console::tell(text);
}

int refuse(const std::string& refusal) {
    tell("quelvane: " + refusal + "\nTry 'quelvane --help'.\n");
    return 2;
}

// The plot; false, and why on standard error, when it cannot be written.
bool write_plot(const Request& request, const Result& result) {
    const std::string failure = console::write_file(request.plot, plot_svg(result, request.points_per_decade));
    if (failure.empty()) return true;
    tell("quelvane: cannot write the plot to '" + request.plot + "': " + failure + "\n");
    return false;
}

int refuse_beyond_single_precision(Kind kind) {
    return refuse(kind == Kind::lowpass ? "--cutoff and --resistor put the element values beyond single precision"
                                        : "--cutoff and --capacitor put the element values beyond single precision");
}

// Whether every family and order keeps its element values ordinary floats.
bool every_design_within_single_precision(Requirements asked) {
    for (Family family : families)
        for (int n = 2; n <= 10; ++n) {
            asked.family = family;
            asked.n = n;
            if (!within_single_precision(asked, element_values(asked))) return false;
        }
    return true;
}

int write_families(const Request& request) {
    if (!every_design_within_single_precision(request.asked)) return refuse_beyond_single_precision(request.asked.kind);
    console::write_bytes(families_table(request.asked, request.limits.stopband));
    return 0;
}

// The smallest order that meets the stop band, into asked: 0, or the exit
// status when none does (1), or no order builds (2), and why.
int choose_order(const Request& request, Requirements& asked) {
    const Stopband& stop = request.limits.stopband;
    const OrderFound found = order_for_stopband(asked, stop.hz, stop.db);
    if (found.order != 0) {
        asked.n = found.order;
        return 0;
    }
    if (found.best_order == 0) return refuse_beyond_single_precision(asked.kind);
    tell("quelvane: no order up to 10 attenuates " + figure_text(stop.db) + " dB at " + utf8_of(quantity(stop.hz, U"Hz")) +
         ": the most is " + figure_text(found.reached_db) + " dB, at order " + std::to_string(found.best_order) + "\n");
    return 1;
}

// The figures a format writes: a drawing and a response need none, a
// netlist and a bill of materials the sections' own.
Depth depth_for(Format format) {
    switch (format) {
        case Format::drawing:
        case Format::response:
        case Format::families: return Depth::none;
        case Format::spice:
        case Format::bom: return Depth::sections;
        case Format::sections:
        case Format::json: return Depth::everything;
    }
    return Depth::everything;
}

// The exit status: 1 when the plot could not be written (and then nothing
// else is) or no order meets the stop band, 2 for a design beyond single
// precision.
int write_design(const Request& request) {
    if (request.format == Format::families) return write_families(request);
    Requirements asked = request.asked;
    if (!request.order_given)
        if (const int status = choose_order(request, asked); status != 0) return status;
    asked = placed(asked);
    if (asked.fc == 0) return refuse("--cutoff and --cutoff-at=3db put the table's cutoff beyond single precision");
    Result result = result_of(asked, request.choice, request.limits, depth_for(request.format));
    if (!within_single_precision(result.exact)) return refuse_beyond_single_precision(asked.kind);
    if (result.unbuilt_section != 0) {
        tell("quelvane: no parts from " + choice_name(request.choice) + " within a factor of three of the exact ones build section " +
             std::to_string(result.unbuilt_section) + "\n");
        return 1;
    }
    if (!within_single_precision(result)) return refuse_beyond_single_precision(asked.kind);
    result.trials = request.trials;
    // The response shows the builds' band alone.
    if (request.trials.count > 0 && request.format != Format::response) result.monte_carlo = run_monte_carlo(result.exact, result.built, result.trials, result.limits);
    if (const std::string warnings = implausible_elements(result, request.equal_prefix == 6); !warnings.empty())
        tell(warnings);
    if (!request.plot.empty() && !write_plot(request, result)) return 1;
    // A plot on standard output goes there alone.
    if (console::names_standard_output(request.plot)) return 0;
    switch (request.format) {
        case Format::drawing:
            console::start();
            draw_report(result.built);
            break;
        case Format::sections:
            console::start();
            write_sections(result);
            break;
        case Format::spice:
            console::write_bytes(netlist(result));
            break;
        case Format::json:
            console::write_bytes(json_text(result));
            break;
        case Format::response:
            console::write_bytes(response_csv(result, request.points_per_decade));
            break;
        case Format::bom:
            console::write_bytes(bill_of_materials(result));
            break;
        case Format::families:
            break;
    }
    return 0;
}

}  // namespace

int command_line(int argc, char** argv) {
    console::use_bytes_as_they_are();
    const Reading reading = read_command_line(console::arguments(argc, argv));
    // The locale only for what is written in its character set: a netlist
    // and JSON have their own, and the usage is ASCII.
    if (!reading.refusal.empty()) return refuse(reading.refusal);
    switch (reading.request.action) {
        case Request::Action::help:
            console::write_utf8(usage);
            break;
        case Request::Action::version:
            console::write_utf8("quelvane " QUELVANE_VERSION "\n");
            break;
        case Request::Action::design:
            if (const int status = write_design(reading.request); status != 0) return status;
            break;
    }
    if (const int failure = console::flush(); failure != 0) {
        console::start_quietly();
        console::tell_output_failure(failure);
        return 1;
    }
    return 0;
}

}  // namespace quelvane
