// What a command line asks for, once it is read and checked.
#pragma once

#include <string>
#include <vector>

#include "analysis/limits.h"
#include "filter/opamp.h"
#include "result/study.h"
#include "tolerances/trials.h"
#include "analysis/response.h"
#include "parts/series.h"
#include "filter/requirements.h"

namespace quelvane {

enum class Format { drawing, sections, spice, json, response, bom, families, step };

struct Request {
    enum class Action { design, help, version } action = Action::design;
    Requirements asked;
    bool order_given = false;  // else the order that meets the stop band
    int equal_prefix = 0;  // the power of ten of the prefix the equal element was written with
    Format format = Format::drawing;
    bool format_given = false;
    Choice choice;
    Limits limits;
    Trials trials;
    OpAmp opamp;  // ideal unless --opamp-gbw gives one
    bool compensate = false;  // the parts solved for that op-amp
    NoiseAsked noise;
    double opamp_swing_v = 0;  // the peak output an op-amp reaches; 0 for none given
    std::string plot;  // where the SVG goes, in UTF-8 ("-" standard output); empty for none
    int points_per_decade = default_points_per_decade;  // of the response and the plot
    int step_points = default_step_points;  // the step response's rows
    bool plot_range_given = false;  // else about the cutoff
    double plot_low_hz = 0, plot_high_hz = 0;
};

struct Reading {
    Request request;
    std::string refusal;  // UTF-8; empty when the command line is good
};

// The arguments after the program's name, in UTF-8.
Reading read_command_line(const std::vector<std::string>& arguments);

// The usage, for --help.
std::string usage_text();

}  // namespace quelvane
