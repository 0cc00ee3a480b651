#include "report/sections.h"

#include <charconv>
#include <cmath>
#include <string_view>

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
        for (char ch : text) {
            const char32_t wide = static_cast<unsigned char>(ch);
            add({&wide, 1});
        }
        return *this;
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

// A figure of a section: as built, and with the ideal values beside it.
struct Figure {
    std::string_view name;
    double built = 0, ideal = 0;
    bool frequency = true;

    Text shown(double value) const { return frequency ? quantity(value, U"Hz") : plain_figure(value); }
};

int figures_of_section(const Section& s, const SectionFigures& f, Figure figures[4]) {
    int count = 0;
    if (s.order == 3) figures[count++] = {"pole", f.built.pole_hz, f.ideal.pole_hz};
    figures[count++] = {"f0", f.built.f0_hz, f.ideal.f0_hz};
    figures[count++] = {"Q", f.built.q, f.ideal.q, false};
    figures[count++] = {"GBW", f.gbw_hz, f.ideal_gbw_hz};
    return count;
}

void write_title(const Result& r) {
    Line line;
    line.add(design_name(r.spec));
    if (!r.choice.exact()) line.add_ascii(", ").add_ascii(choice_name(r.choice));
    line.add_ascii(", ").add(design_values(r.spec));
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

void write_section(const Section& section, const SectionFigures& f, bool compared, int number) {
    Part parts[6];
    Figure figures[4];
    const int part_count = parts_of(section, parts);
    const int figure_count = figures_of_section(section, f, figures);
    for (int row = 0; row < part_count || row < figure_count; ++row) {
        Line line;
        if (row == 0) line.add_ascii(std::to_string(number));
        if (row < part_count) {
            const Part& p = parts[row];
            line.to(part_column).add_ascii(reference_of(p)).to(role_column).add_ascii(role_name(p.role)).to(value_column);
            line.add(quantity(p.value, unit_of(p.resistor())).view());
        }
        if (row < figure_count) {
            const Figure& f = figures[row];
            line.to(figure_column).add_ascii(f.name).to(ideal_column);
            if (!compared) {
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
void write_summary(const Result& r) {
    const Deviation& d = r.analysis.deviation;
    Text db;
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, d.pass_band_db, std::chars_format::fixed, 3).ptr;
    db.add_ascii({digits, static_cast<std::size_t>(end - digits)});
    Line line;
    line.add_ascii(choice_name(r.choice)).add_ascii(": cutoff moved by ").add(percent(d.cutoff_shift).view());
    line.add_ascii(", pass band within ").add(db.view()).add_ascii(" dB of the ideal");
    line.write();
}

// How much each part moves its section's f0 and Q: S = d ln f0 / d ln x.
void write_sensitivities(const Result& r) {
    Line title;
    title.add_ascii("Sensitivities: how many % f0 and Q move for 1 % more of each part");
    title.write();
    Line heading;
    heading.add_ascii("Section").to(part_column).add_ascii("Part").to(part_column + 6).add_ascii("f0");
    heading.to(part_column + 16).add_ascii("Q");
    heading.write();
    for (int i = 0; i < r.built.count; ++i) {
        Part parts[6];
        const int count = parts_of(r.built.sections[i], parts);
        for (int k = 0; k < count; ++k) {
            const Sensitivity& s = r.analysis.sections[i].sensitivity[k];
            Line line;
            if (k == 0) line.add_ascii(std::to_string(i + 1));
            line.to(part_column).add_ascii(reference_of(parts[k])).to(part_column + 6).add(signed_figure(s.f0).view());
            line.to(part_column + 16).add(signed_figure(s.q).view());
            line.write();
        }
    }
}

// The part whose tolerance moves a figure the most: its largest |S| times
// its tolerance.
void write_most_sensitive(const Result& r) {
    double most = -1;
    int section = 0;
    Part part;
    bool q = false;
    for (int i = 0; i < r.built.count; ++i) {
        Part parts[6];
        const int count = parts_of(r.built.sections[i], parts);
        for (int k = 0; k < count; ++k) {
            const double tolerance = parts[k].resistor() ? r.trials.resistor_tolerance : r.trials.capacitor_tolerance;
            const Sensitivity& s = r.analysis.sections[i].sensitivity[k];
            for (const bool of_q : {false, true}) {
                const double moved = std::abs(of_q ? s.q : s.f0) * tolerance;
                if (moved > most) most = moved, section = i + 1, part = parts[k], q = of_q;
            }
        }
    }
    const double tolerance = part.resistor() ? r.trials.resistor_tolerance : r.trials.capacitor_tolerance;
    Line line;
    line.add_ascii("Most sensitive: ").add_ascii(reference_of(part)).add_ascii(" in section ");
    line.add_ascii(std::to_string(section)).add_ascii(", whose ").add(percent_figure(tolerance).view());
    line.add_ascii(q ? " moves Q by " : " moves f0 by ").add(percent_figure(most).view());
    line.write();
}

// The stop band asked for, and what the built design reaches there.
void write_stopband(const Result& r) {
    const Stopband& stop = r.limits.stopband;
    Line line;
    line.add_ascii("Stop band: ").add_ascii(figure_text(stop.db)).add_ascii(" dB asked at ");
    line.add(quantity(stop.hz, U"Hz").view()).add_ascii(", ").add_ascii(figure_text(r.stopband_reached_db));
    line.add_ascii(r.stopband_met() ? " dB reached: met" : " dB reached: not met");
    line.write();
}

}  // namespace

void write_sections(const Result& r) {
    write_title(r);
    console::write(U"\n");
    const bool compared = r.analysis.compared;
    write_heading(compared);
    for (int i = 0; i < r.built.count; ++i) {
        if (i > 0) console::write(U"\n");
        write_section(r.built.sections[i], r.analysis.sections[i], compared, i + 1);
    }
    console::write(U"\n");
    if (compared) write_summary(r);
    if (r.limits.stopband.given) write_stopband(r);
    write_most_sensitive(r);
    console::write(U"\n");
    write_sensitivities(r);
}

}  // namespace quelvane
