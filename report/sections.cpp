#include "report/sections.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "design/cutoff.h"
#include "design/response.h"

#include "console/output.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// One line of text, padded by columns as it is written.
struct Line {
    char32_t chars[160];
    std::size_t length = 0;
    int width = 0;

    Line& add(std::u32string_view text) {
        for (char32_t ch : text)
            if (length < sizeof chars / sizeof chars[0]) chars[length++] = ch;
        width += console::unfilled_columns(text);
        return *this;
    }
    Line& add_ascii(std::string_view text) {
        Text t;
        t.add_ascii(text);
        return add(t.view());
    }
    Line& to(int column) {
        while (width < column) add(U" ");
        return *this;
    }
    // Without fillers: the table keeps its columns by counting them, and its
    // lines end where their text does, in a file as on a terminal.
    void write() {
        while (length > 0 && chars[length - 1] == U' ') --length;
        add(U"\n");
        console::write_unfilled({chars, length});
    }
};

enum Column { section_column, part_column, role_column, value_column, figure_column, ideal_column, built_column,
              change_column, column_count };

// Where each column starts at the least; further right, by the same amount
// in every row, when the widest text before it needs the room.
constexpr int least_start[column_count] = {0, 9, 15, 25, 38, 46, 57, 68};

// Two spaces at least between the widest text of a column and the next.
constexpr int gap = 2;

// One row of the table: a text in each column, or none.
struct Row {
    Text cells[column_count];

    Text& operator[](Column c) { return cells[c]; }
};

struct Layout {
    int start[column_count] = {};
};

void write_row(const Row& row, const Layout& layout) {
    Line line;
    for (int c = 0; c < column_count; ++c)
        if (row.cells[c].length > 0) line.to(layout.start[c]).add(row.cells[c].view());
    line.write();
}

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

Row heading(bool compared) {
    Row row;
    row[section_column].add_ascii("Section");
    row[part_column].add_ascii("Part");
    row[role_column].add_ascii("Role");
    row[value_column].add_ascii("Value");
    row[figure_column].add_ascii("Figure");
    if (compared) {
        row[ideal_column].add_ascii("Ideal");
        row[built_column].add_ascii("Built");
        row[change_column].add_ascii("Change");
    } else {
        row[ideal_column].add_ascii("Value");
    }
    return row;
}

// The rows of one section: an element to a row, its figures beside the first ones.
int stage_rows(const Design& design, const Stage& stage, int number, Row rows[6]) {
    Part parts[6];
    Figure figures[4];
    const int part_count = parts_of(design, stage.built, parts);
    const int figure_count = figures_of_stage(stage, figures);
    const int count = std::max(part_count, figure_count);
    for (int i = 0; i < count; ++i) {
        Row& row = rows[i];
        if (i == 0) row[section_column].add_ascii(std::to_string(number));
        if (i < part_count) {
            const Part& p = parts[i];
            row[part_column].add_ascii(p.name);
            row[role_column].add_ascii(role_name(p.role));
            row[value_column] = quantity(p.value, unit_of(p.resistor));
        }
        if (i < figure_count) {
            const Figure& f = figures[i];
            row[figure_column].add_ascii(f.name);
            if (!stage.compared) {
                row[ideal_column] = f.shown(f.built);
            } else {
                row[ideal_column] = f.shown(f.ideal);
                row[built_column] = f.shown(f.built);
                row[change_column] = percent(f.built / f.ideal - 1);
            }
        }
    }
    return count;
}

// The columns placed by the widest text of each over the whole table.
Layout layout_of(const Design& design, const Row& heading, const Stage stages[], int count) {
    int widest[column_count] = {};
    const auto take = [&](const Row& row) {
        for (int c = 0; c < column_count; ++c) widest[c] = std::max(widest[c], console::unfilled_columns(row.cells[c].view()));
    };
    take(heading);
    for (int i = 0; i < count; ++i) {
        Row rows[6];
        const int row_count = stage_rows(design, stages[i], i + 1, rows);
        for (int r = 0; r < row_count; ++r) take(rows[r]);
    }
    Layout layout;
    for (int c = 1; c < column_count; ++c)
        layout.start[c] = std::max(least_start[c], layout.start[c - 1] + widest[c - 1] + gap);
    return layout;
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
    Stage stages[most_sections];
    const int count = stages_of(built, ideal, stages);
    const Row head = heading(ideal != nullptr);
    const Layout layout = layout_of(built, head, stages, count);
    write_title(built, ideal != nullptr ? *ideal : built, series);
    console::write(U"\n");
    write_row(head, layout);
    for (int i = 0; i < count; ++i) {
        if (i > 0) console::write(U"\n");
        Row rows[6];
        const int row_count = stage_rows(built, stages[i], i + 1, rows);
        for (int r = 0; r < row_count; ++r) write_row(rows[r], layout);
    }
    if (ideal != nullptr) {
        console::write(U"\n");
        write_summary(built, *ideal, series);
    }
}

}  // namespace quelvane
