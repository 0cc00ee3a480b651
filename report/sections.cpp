#include "report/sections.h"

#include <string_view>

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
    // Spaces up to the column.
    Line& to(int column) {
        while (width < column) add(U" ");
        return *this;
    }
    void write() {
        // No trailing blanks.
        while (length > 0 && chars[length - 1] == U' ') --length;
        add(U"\n");
        console::write({chars, length});
    }
};

// Where each column starts.
constexpr int part_column = 9, role_column = 15, value_column = 25, figure_column = 38,
              ideal_column = 46;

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

struct Figure {
    std::string_view name;
    Text value;
};

int figures_of_section(const Section& s, Figure figures[4]) {
    const Figures f = figures_of(s);
    int count = 0;
    if (s.order == 3) figures[count++] = {"pole", quantity(f.pole_hz, U"Hz")};
    figures[count++] = {"f0", quantity(f.f0_hz, U"Hz")};
    figures[count++] = {"Q", plain_figure(f.q)};
    figures[count++] = {"GBW", quantity(required_gbw(s), U"Hz")};
    return count;
}

void write_title(const Design& d) {
    Line line;
    line.add_ascii(family_name(d.family))
        .add_ascii(d.kind == Kind::lowpass ? " low-pass, order " : " high-pass, order ")
        .add_ascii(std::to_string(d.order))
        .add_ascii(", cutoff ")
        .add(quantity(d.cutoff_hz, U"Hz").view())
        .add_ascii(d.kind == Kind::lowpass ? ", resistor " : ", capacitor ")
        .add(quantity(d.equal, unit_of(d.kind == Kind::lowpass)).view());
    line.write();
}

void write_heading() {
    Line line;
    line.add_ascii("Section").to(part_column).add_ascii("Part").to(role_column).add_ascii("Role").to(value_column);
    line.add_ascii("Value").to(figure_column).add_ascii("Figure").to(ideal_column).add_ascii("Value");
    line.write();
}

void write_section(const Design& design, const Section& s, int number) {
    Part parts[6];
    Figure figures[4];
    const int part_count = parts_of(design, s, parts);
    const int figure_count = figures_of_section(s, figures);
    for (int row = 0; row < part_count || row < figure_count; ++row) {
        Line line;
        if (row == 0) line.add_ascii(std::to_string(number));
        if (row < part_count) {
            const Part& p = parts[row];
            line.to(part_column).add_ascii(p.name).to(role_column).add_ascii(role_name(p.role)).to(value_column);
            line.add(quantity(p.value, unit_of(p.resistor)).view());
        }
        if (row < figure_count) line.to(figure_column).add_ascii(figures[row].name).to(ideal_column).add(figures[row].value.view());
        line.write();
    }
}

}  // namespace

void write_sections(const Design& design) {
    write_title(design);
    console::write(U"\n");
    write_heading();
    Section sections[most_sections];
    const int count = sections_of(design, sections);
    for (int i = 0; i < count; ++i) {
        if (i > 0) console::write(U"\n");
        write_section(design, sections[i], i + 1);
    }
}

}  // namespace quelvane
