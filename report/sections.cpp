#include "report/sections.h"

#include <charconv>
#include <string_view>

#include "design/cutoff.h"
#include "design/response.h"

#include "console/output.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// One line of the table, padded by columns.
struct Line {
    char32_t chars[160];
    std::size_t length = 0;
    int width = 0;

    Line& add(std::u32string_view text) {
        for (char32_t ch : text)
            if (length < sizeof chars / sizeof chars[0]) chars[length++] = ch;
        width += columns(text);
        return *this;
    }
    Line& add_ascii(std::string_view text) {
        Text t;
        t.add_ascii(text);
        return add(t.view());
    }
    // Spaces up to the column; two at least after a text that reaches it.
    Line& to(int column) {
        if (width > 0 && width >= column - 1) add(U"  ");
        while (width < column) add(U" ");
        return *this;
    }
    void write() {
        // No trailing blanks of its own (an ambiguous character's filler
        // is the console's).
        while (length > 0 && chars[length - 1] == U' ') --length;
        add(U"\n");
        console::write({chars, length});
    }
};

// Where each column starts.
constexpr int part_column = 9, role_column = 15, value_column = 25, figure_column = 38, ideal_column = 46,
              built_column = 57, change_column = 68;

std::u32string_view unit_of(bool resistor) { return resistor ? U"Ω" : U"F"; }

struct Part {
    std::string name;
    Role role;
    double value;
    bool resistor;
};

// The section's elements in the order of its schematic: the series ones,
// then the others.
int parts_of(const Design& design, const Section& s, Part parts[6]) {
    int count = 0;
    const bool low = design.kind == Kind::lowpass;
    for (int i = 0; i < s.order; ++i)
        parts[count++] = {element_name(design.kind, true, s.first + i), Role::series, s.series, low};
    for (int i = 0; i < s.order; ++i)
        parts[count++] = {element_name(design.kind, false, s.first + i), element_role(s, i), s.element[i], !low};
    return count;
}

// A figure of a section: as built, and with the ideal values beside it.
struct Figure {
    std::string_view name;
    double built = 0, ideal = 0;
    bool frequency = true;

    Text shown(double value) const { return frequency ? quantity(value, U"Hz") : plain_figure(value); }
};

int figures_of_stage(const Stage& s, Figure figures[4]) {
    const Figures& i = s.reference;
    const Figures b = figures_of(s.built, 0, s.reference_figures());
    int count = 0;
    if (s.built.order == 3) figures[count++] = {"pole", b.pole_hz, i.pole_hz};
    figures[count++] = {"f0", b.f0_hz, i.f0_hz};
    figures[count++] = {"Q", b.q, i.q, false};
    figures[count++] = {"GBW", required_gbw(s.built, s.reference_figures()), s.compared ? required_gbw(s.ideal) : 0};
    return count;
}

// The -3 dB point is the computed design's.
void write_title(const Design& d, const Design& exact, Series series) {
    Line line;
    line.add(design_name(d));
    if (series != Series::none) line.add_ascii(", ").add_ascii(series_name(series)).add_ascii(" values");
    line.add_ascii(", ").add(design_values(d));
    line.add_ascii(", -3 dB at ").add(quantity(f3db_hz(exact), U"Hz").view());
    line.write();
}

void write_heading(bool compared) {
    Line line;
    line.add_ascii("Section").to(part_column).add_ascii("Part").to(role_column).add_ascii("Role").to(value_column);
    line.add_ascii("Value").to(figure_column).add_ascii("Figure").to(ideal_column);
    if (compared) {
        line.add_ascii("Ideal").to(built_column).add_ascii("Built").to(change_column).add_ascii("Change");
    } else {
        line.add_ascii("Value");
    }
    line.write();
}

void write_stage(const Design& design, const Stage& stage, int number) {
    Part parts[6];
    Figure figures[4];
    const int part_count = parts_of(design, stage.built, parts);
    const int figure_count = figures_of_stage(stage, figures);
    for (int row = 0; row < part_count || row < figure_count; ++row) {
        Line line;
        if (row == 0) line.add_ascii(std::to_string(number));
        if (row < part_count) {
            const Part& p = parts[row];
            line.to(part_column).add_ascii(p.name).to(role_column).add_ascii(role_name(p.role)).to(value_column);
            line.add(quantity(p.value, unit_of(p.resistor)).view());
        }
        if (row < figure_count) {
            const Figure& f = figures[row];
            line.to(figure_column).add_ascii(f.name).to(ideal_column);
            if (!stage.compared) {
                line.add(f.shown(f.built).view());
            } else {
                line.add(f.shown(f.ideal).view()).to(built_column).add(f.shown(f.built).view());
                line.to(change_column).add(percent(f.built / f.ideal - 1).view());
            }
        }
        line.write();
    }
}

// What the standard values do to the whole filter, in one line.
void write_summary(const Design& built, const Design& ideal, Series series) {
    const Deviation d = deviation_of(built, ideal);
    Text db;
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, d.pass_band_db, std::chars_format::fixed, 3).ptr;
    db.add_ascii({digits, static_cast<std::size_t>(end - digits)});
    Line line;
    line.add_ascii(series_name(series)).add_ascii(" values: cutoff moved by ").add(percent(d.cutoff_shift).view());
    line.add_ascii(", pass band within ").add(db.view()).add_ascii(" dB of the ideal");
    line.write();
}

}  // namespace

void write_sections(const Design& built, const Design* ideal, Series series) {
    write_title(built, ideal != nullptr ? *ideal : built, series);
    console::write(U"\n");
    write_heading(ideal != nullptr);
    Stage stages[most_sections];
    const int count = stages_of(built, ideal, stages);
    for (int i = 0; i < count; ++i) {
        if (i > 0) console::write(U"\n");
        write_stage(built, stages[i], i + 1);
    }
    if (ideal != nullptr) {
        console::write(U"\n");
        write_summary(built, *ideal, series);
    }
}

}  // namespace quelvane
