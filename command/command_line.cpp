#include "command/command_line.h"

#include <string>

#include "command/formats.h"
#include "command/plausible.h"
#include "command/request.h"
#include "console/file.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/terminal.h"
#include "report/names.h"
#include "report/plot.h"
#include "report/quantity.h"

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

// What the command line asks worked out: its format's figures, and a
// plot's.
Study study_of(const Request& request) {
    Study s;
    s.asked = request.asked;
    s.order_given = request.order_given;
    s.choice = request.choice;
    s.opamp = request.opamp;
    s.compensate = request.compensate;
    s.noise = request.noise;
    s.opamp_swing_v = request.opamp_swing_v;
    s.limits = request.limits;
    s.trials = request.trials;
    s.points_per_decade = request.points_per_decade;
    s.step_points = request.step_points;
    if (request.plot_range_given) s.plot_span = {request.plot_low_hz, request.plot_high_hz};
    s.needs = format_entry(request.format).needs;
    if (!request.plot.empty()) s.needs = s.needs | plot_needs();
    return s;
}

// The result, with the progress of a long run on standard error, gone
// again before any output.
Result worked_out(const Request& request) {
    console::Progress progress;
    Study study = study_of(request);
    study.progress = [&progress](double fraction) { progress.show(fraction); };
    return result_of(study);
}

// Why there is no design, in the command line's words; the exit status.
int refused(const Request& request, const Result& r) {
    const Refused& why = r.refused;
    switch (why.why) {
        case Refusal::none:
            return 0;
        case Refusal::beyond_single_precision:
            return refuse(request.asked.kind == Kind::lowpass
                              ? "--cutoff and --resistor put the element values beyond single precision"
                              : "--cutoff and --capacitor put the element values beyond single precision");
        case Refusal::cutoff_beyond_single_precision:
            return refuse("--cutoff and --cutoff-at=3db put the table's cutoff beyond single precision");
        case Refusal::no_order: {
            const Stopband& stop = request.limits.stopband;
            tell("quelvane: no order up to " + std::to_string(most_order) + " attenuates " + figure_text(stop.db) +
                 " dB at " + utf8_of(quantity(stop.hz, U"Hz")) + ": the most is " + figure_text(why.most_db) +
                 " dB, at order " + std::to_string(why.best_order) + "\n");
            return why.status;
        }
        case Refusal::not_compensated:
            tell("quelvane: section " + std::to_string(why.section) + "'s parts cannot be compensated for this op-amp; " +
                 (why.lowest_gbw_hz ? "a GBW of " + utf8_of(quantity(*why.lowest_gbw_hz, U"Hz")) + " would do"
                                    : std::string("no GBW would do")) +
                 "\n");
            return why.status;
        case Refusal::no_parts:
            tell("quelvane: no parts from " + choice_name(request.choice) +
                 " within a factor of three of the exact ones build section " + std::to_string(why.section) + "\n");
            return why.status;
    }
    return why.status;
}

// A design the user fixed the order of, whose parts miss the stop band:
// the output is still the design asked for, but it should not go unseen.
void tell_stopband_missed(const Request& request, const Result& r) {
    if (!request.limits.stopband.given || !request.order_given || r.stopband_met()) return;
    const Stopband& stop = request.limits.stopband;
    tell("quelvane: warning: the design as built attenuates " + figure_text(r.stopband_reached_db) + " dB at " +
         utf8_of(quantity(stop.hz, U"Hz")) + ", less than the " + figure_text(stop.db) + " dB asked\n");
}

// The same of the pass band, and of a design whose parts keep it wherever
// its cutoff is moved.
void tell_passband_missed(const Request& request, const Result& r) {
    const Passband& pass = request.limits.passband;
    if (!pass.given || r.passband_met()) return;
    const std::string edge = utf8_of(quantity(pass.hz, U"Hz"));
    if (r.passband_missed_by_parts)
        tell("quelvane: warning: no cutoff near the pass band's lets these parts keep it: the design as built is " +
             figure_text(r.passband_reached_db) + " dB down by " + edge + ", more than the " + figure_text(pass.db) +
             " dB allowed\n");
    else
        tell("quelvane: warning: the design as built is " + figure_text(r.passband_reached_db) + " dB down by " + edge +
             ", more than the " + figure_text(pass.db) + " dB allowed\n");
}

// The exit status: 1 when the plot could not be written (and then nothing
// else is), no order meets the stop band or no parts build it, 2 for a
// design beyond single precision.
int write_design(const Request& request) {
    // The plot's target is looked at first, so that the work is not done for
    // nothing.
    console::PendingFile plot;
    if (!request.plot.empty())
        if (const std::string failure = plot.open(request.plot); !failure.empty()) {
            tell("quelvane: cannot write the plot to '" + request.plot + "': " + failure + "\n");
            return 1;
        }
    const Result result = worked_out(request);
    if (result.refused.why != Refusal::none) return refused(request, result);
    if (!result.families.empty()) {
        format_entry(request.format).write(result);
        return 0;
    }
    if (const std::string warnings = implausible_elements(result, request.equal_prefix == 6) +
                                     implausible_opamp(request.opamp);
        !warnings.empty())
        tell(warnings);
    tell_stopband_missed(request, result);
    tell_passband_missed(request, result);
    if (!request.plot.empty())
        if (const std::string failure = plot.write(plot_svg(result)); !failure.empty()) {
            tell("quelvane: cannot write the plot to '" + request.plot + "': " + failure + "\n");
            return 1;
        }
    // A plot on standard output goes there alone.
    if (console::names_standard_output(request.plot)) return 0;
    format_entry(request.format).write(result);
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
            console::write_utf8(usage_text());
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
