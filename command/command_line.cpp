#include "command/command_line.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "command/plausible.h"
#include "command/request.h"
#include "console/file.h"
#include "console/output.h"
#include "console/terminal.h"
#include "design/cutoff.h"
#include "design/design.h"
#include "design/elements.h"
#include "design/state.h"
#include "design/series.h"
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

// The cutoff the table is scaled to, in single precision as the state holds
// it; 0 when it is no ordinary float.
float table_cutoff(const Request& request) {
    if (request.cutoff_at == CutoffAt::table) return request.cutoff_hz;
    const double hz = table_cutoff_for(request.family, request.kind, request.order, request.cutoff_hz);
    if (!(hz <= std::numeric_limits<float>::max())) return 0;
    const float table_hz = static_cast<float>(hz);
    return std::isnormal(table_hz) ? table_hz : 0;
}

// The same state the dialogue fills from its answers.
void set_state(const Request& request, float table_hz) {
    t = static_cast<std::int16_t>(request.family == 0 ? 1 : request.family == 1 ? 2 : 3);
    k = static_cast<std::int16_t>(request.kind == Kind::lowpass ? 1 : 2);
    n = static_cast<std::int16_t>(request.order);
    p = static_cast<std::int16_t>(request.family);
    fc = table_hz;
    if (request.kind == Kind::lowpass) {
        r = request.equal;
    } else {
        cp = request.equal;
    }
}

// The plot; false, and why on standard error, when it cannot be written.
bool write_plot(const Request& request, const Design& built, const Design* ideal) {
    const std::string failure =
        console::write_file(request.plot, plot_svg(built, ideal, request.series, request.points_per_decade));
    if (failure.empty()) return true;
    tell("quelvane: cannot write the plot to '" + request.plot + "': " + failure + "\n");
    return false;
}

// Whether every element value is an ordinary float: a cutoff and an equal
// element far apart enough put them beyond single precision (infinite, zero
// or without their full precision), where no format can say anything.
bool within_single_precision(const Design& d) {
    for (int i = 1; i <= d.order; ++i)
        if (!std::isnormal(static_cast<float>(d.c[i]))) return false;
    return true;
}

// The exit status: 1 when the plot could not be written (and then nothing
// else is), 2 for a design beyond single precision.
int write_design(const Request& request) {
    const float table_hz = table_cutoff(request);
    if (table_hz == 0) return refuse("--cutoff and --cutoff-at=3db put the table's cutoff beyond single precision");
    set_state(request, table_hz);
    element_values();
    Design ideal = current_design();
    // Told and swept from the cutoff given, wherever the table's lies.
    ideal.cutoff_hz = request.cutoff_hz;
    const bool standard = request.series != Series::none;
    const Design built = standard ? rounded_to(ideal, request.series) : ideal;
    const Design* compared = standard ? &ideal : nullptr;
    if (!within_single_precision(ideal) || !within_single_precision(built))
        return refuse(request.kind == Kind::lowpass
                          ? "--cutoff and --resistor put the element values beyond single precision"
                          : "--cutoff and --capacitor put the element values beyond single precision");
    if (const std::string warnings = implausible_elements(built, request.equal_prefix == 6); !warnings.empty())
        tell(warnings);
    if (!request.plot.empty() && !write_plot(request, built, compared)) return 1;
    // A plot on standard output goes there alone.
    if (console::names_standard_output(request.plot)) return 0;
    switch (request.format) {
        case Format::drawing:
            console::start();
            // The report draws what stands in the element values.
            for (int i = 1; i <= built.order; ++i) c[i] = static_cast<float>(built.c[i]);
            draw_report();
            break;
        case Format::sections:
            console::start();
            write_sections(built, compared, request.series);
            break;
        case Format::spice:
            console::write_bytes(netlist(built, compared, request.series));
            break;
        case Format::json:
            console::write_bytes(json_text(built, compared, request.series));
            break;
        case Format::response:
            console::write_bytes(response_csv(built, compared, request.points_per_decade));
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
