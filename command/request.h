// What a command line asks for, once it is read and checked.
#pragma once

#include <string>
#include <vector>

#include "design/response.h"
#include "design/section.h"
#include "design/series.h"

namespace quelvane {

enum class Format { drawing, sections, spice, json, response };

// What the cutoff given is: the table's own cutoff, or the -3 dB point.
enum class CutoffAt { table, minus_3db };

struct Request {
    enum class Action { design, help, version } action = Action::design;
    int family = 0;  // as the table's p
    Kind kind = Kind::lowpass;
    int order = 0;
    float cutoff_hz = 0;
    CutoffAt cutoff_at = CutoffAt::table;
    float equal = 0;  // the resistor in ohms (low-pass) or the capacitor in farads (high-pass)
    int equal_prefix = 0;  // the power of ten of the prefix equal was written with
    Format format = Format::drawing;
    Series series = Series::none;
    std::string plot;  // where the SVG goes, in UTF-8 ("-" standard output); empty for none
    int points_per_decade = default_points_per_decade;  // of the response and the plot
};

struct Reading {
    Request request;
    std::string refusal;  // UTF-8; empty when the command line is good
};

// The arguments after the program's name, in UTF-8.
Reading read_command_line(const std::vector<std::string>& arguments);

// The usage, for --help.
extern const char usage[];

}  // namespace quelvane
