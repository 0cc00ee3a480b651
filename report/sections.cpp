#include "report/sections.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "console/output.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// A console's width: longer lines are wrapped.
constexpr int line_width = 80;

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
        for (char ch : text) {
            const char32_t wide = static_cast<unsigned char>(ch);
            add({&wide, 1});
        }
        return *this;
    }
    Line& to(int column) {
        while (width < column) add(U" ");
        return *this;
    }
    // The same, but two spaces at least after a text that reaches the column.
    Line& apart(int column) {
        if (width > column - 2) add(U"  ");
        return to(column);
    }
    // Without fillers: the table keeps its columns by counting them, and its
    // lines end where their text does, in a file as on a terminal.
    void write() {
        while (length > 0 && chars[length - 1] == U' ') --length;
        add(U"\n");
        console::write_unfilled({chars, length});
        length = 0;
        width = 0;
    }
};

std::u32string from_ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Phrases joined by commas, in lines of at most line_width columns that
// break after a comma.
class Prose {
public:
    // text's own phrases, as its commas part them.
    Prose& add(std::u32string_view text) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = text.find(U", ", start);
            if (start < text.size() && comma > start) phrases_.emplace_back(text.substr(start, comma - start));
            if (comma == std::u32string_view::npos) return *this;
            start = comma + 2;
        }
    }
    Prose& add_ascii(std::string_view text) { return add(from_ascii(text)); }
    // A phrase that goes on the one before it, without a comma.
    Prose& append(std::u32string_view text) {
        if (phrases_.empty()) phrases_.emplace_back();
        phrases_.back() += text;
        return *this;
    }
    Prose& append_ascii(std::string_view text) { return append(from_ascii(text)); }

    void write() const {
        Line line;
        for (const std::u32string& phrase : phrases_) {
            if (line.width > 0 && line.width + 2 + console::unfilled_columns(phrase) > line_width) {
                line.add(U",").write();
            } else if (line.width > 0) {
                line.add(U", ");
            }
            line.add(phrase);
        }
        line.write();
    }

private:
    std::vector<std::u32string> phrases_;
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

// The -3 dB point is the computed design's.
void write_title(const Result& r) {
    Prose title;
    title.add(design_name(r.asked)).add_ascii(choice_name(r.choice)).add(design_values(r.asked)).add(opamp_name(r.opamp));
    title.add(U"-3 dB at ").append(quantity(r.analysis.f3db_hz, U"Hz").view());
    title.write();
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
int section_rows(const Section& section, const SectionFigures& f, bool compared, int number, Row rows[6]) {
    Part parts[6];
    Figure figures[4];
    const int part_count = parts_of(section, parts);
    const int figure_count = figures_of_section(section, f, figures);
    const int count = std::max(part_count, figure_count);
    for (int i = 0; i < count; ++i) {
        Row& row = rows[i];
        if (i == 0) row[section_column].add_ascii(std::to_string(number));
        if (i < part_count) {
            const Part& p = parts[i];
            row[part_column].add_ascii(reference_of(p));
            row[role_column].add_ascii(role_name(p.role));
            row[value_column] = quantity(p.value, unit_of(p.resistor()));
        }
        if (i < figure_count) {
            const Figure& f = figures[i];
            row[figure_column].add_ascii(f.name);
            if (!compared) {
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
Layout layout_of(const Result& r, const Row& heading) {
    int widest[column_count] = {};
    const auto take = [&](const Row& row) {
        for (int c = 0; c < column_count; ++c) widest[c] = std::max(widest[c], console::unfilled_columns(row.cells[c].view()));
    };
    take(heading);
    for (int i = 0; i < r.built.count; ++i) {
        Row rows[6];
        const int row_count = section_rows(r.built.sections[i], r.analysis.sections[i], r.analysis.compared, i + 1, rows);
        for (int k = 0; k < row_count; ++k) take(rows[k]);
    }
    Layout layout;
    for (int c = 1; c < column_count; ++c)
        layout.start[c] = std::max(least_start[c], layout.start[c - 1] + widest[c - 1] + gap);
    return layout;
}

// What other parts do to the whole filter.
void write_summary(const Result& r) {
    const Deviation& d = r.analysis.deviation;
    Prose summary;
    std::string built = built_name(r.choice, r.opamp);
    if (built[0] >= 'a' && built[0] <= 'z') built[0] = static_cast<char>(built[0] - 'a' + 'A');
    // A built response that never climbs back to -3 dB has no such point.
    if (d.f3db_shift)
        summary.add_ascii(built).append(U": -3 dB point moved by ").append(percent(*d.f3db_shift).view());
    else
        summary.add_ascii(built).append(U": no -3 dB point");
    summary.add(U"pass band within ").append(fixed_figure(d.pass_band_db, 3).view()).append(U" dB of the ideal");
    summary.write();
}

// How much each part moves its section's f0 and Q, S = d ln f0 / d ln x,
// in the table's columns of the parts.
void write_sensitivities(const Result& r, const Layout& layout) {
    const int f0_at = layout.start[role_column], q_at = layout.start[value_column];
    Line line;
    line.add_ascii("Sensitivities: how many % f0 and Q move for 1 % more of each part").write();
    line.add_ascii("Section").to(layout.start[part_column]).add_ascii("Part").to(f0_at).add_ascii("f0");
    line.to(q_at).add_ascii("Q").write();
    for (int i = 0; i < r.built.count; ++i) {
        Part parts[6];
        const int count = parts_of(r.built.sections[i], parts);
        for (int k = 0; k < count; ++k) {
            const Sensitivity& s = r.analysis.sections[i].sensitivity[k];
            if (k == 0) line.add_ascii(std::to_string(i + 1));
            line.to(layout.start[part_column]).add_ascii(reference_of(parts[k]));
            line.to(f0_at).add(signed_figure(s.f0).view()).to(q_at).add(signed_figure(s.q).view()).write();
        }
    }
}

// The part whose tolerance moves the pass band the most.
void write_most_sensitive(const Result& r) {
    const MostSensitive& m = r.analysis.most_sensitive;
    // Without tolerances no part moves anything.
    if (m.section == 0) return;
    Prose line;
    line.add_ascii("Most sensitive: ").append_ascii(reference_of(m.part)).append_ascii(" in section ");
    line.append_ascii(std::to_string(m.section)).add_ascii("whose ").append(percent_figure(m.tolerance).view());
    line.append_ascii(" moves the pass band up to ").append_ascii(figure_text(m.pass_band_db)).append_ascii(" dB");
    line.write();
}

// The output noise over its band, and the three sources that make most.
void write_noise(const Result& r) {
    const NoiseFigures& n = r.noise;
    Prose line;
    line.add(U"Noise: ").append(quantity(n.rms_v, U"V").view()).append(U" rms from ");
    line.append(quantity(n.low_hz, U"Hz").view()).append(U" to ").append(quantity(n.high_hz, U"Hz").view());
    if (n.grows_with_band) line.add(U"more for a wider band (an ideal op-amp's voltage noise)");
    std::vector<NoiseShare> most = n.shares;
    std::stable_sort(most.begin(), most.end(), [](const NoiseShare& a, const NoiseShare& b) { return a.fraction > b.fraction; });
    for (std::size_t i = 0; i < most.size() && i < 3; ++i) {
        const std::u32string share = from_ascii(noise_source_name(most[i])) + U" " +
                                     std::u32string(fixed_figure(most[i].fraction * 100, 0).view()) + U" %";
        if (i == 0) {
            line.append(U"; ").append(share);
        } else {
            line.add(share);
        }
    }
    line.write();
}

// How large an input passes unclipped, and the range above the noise.
void write_headroom(const Result& r) {
    const Headroom& h = r.headroom;
    int most = 0;
    for (int i = 1; i < r.built.count; ++i)
        if (h.peaks[i].gain_db > h.peaks[most].gain_db) most = i;
    Prose line;
    line.add(U"Headroom: an input of up to ").append(quantity(h.max_input_v, U"V").view()).append(U" peak clips no op-amp");
    line.add(U"section ").append_ascii(std::to_string(most + 1)).append(U" peaking at ");
    line.append(signed_figure(h.peaks[most].gain_db).view()).append(U" dB at ").append(quantity(h.peaks[most].hz, U"Hz").view());
    line.add(U"dynamic range ").append(fixed_figure(h.dynamic_range_db, 1).view()).append(U" dB");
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

// The pass band asked for, and the most the built design is attenuated
// over it.
void write_passband(const Result& r) {
    const Passband& pass = r.limits.passband;
    Line line;
    line.add_ascii("Pass band: ").add_ascii(figure_text(pass.db)).add_ascii(" dB at most asked ");
    line.add_ascii(r.asked.kind == Kind::lowpass ? "up to " : "from ").add(quantity(pass.hz, U"Hz").view());
    // An even-order Chebyshev design is 0 dB down at its worst, in
    // arithmetic's own noise.
    const double reached = std::abs(r.passband_reached_db) < passband_slack_db ? 0 : r.passband_reached_db;
    line.add_ascii(", ").add_ascii(figure_text(reached));
    line.add_ascii(r.passband_met() ? " dB reached: met" : " dB reached: not met");
    line.write();
}

// How the filter takes a step: how far it swings past where it ends, and
// when it stays within 1 % of the step.
void write_step(const Result& r) {
    Line line;
    line.add_ascii(r.asked.kind == Kind::lowpass ? "Step: overshoot " : "Step: undershoot ");
    line.add(fixed_figure(r.step.overshoot_percent, 2).view()).add_ascii(" %, within 1 % of its end after ");
    line.add(quantity(r.step.settling_time_s, U"s").view());
    line.write();
}

Text percent_of(double fraction) {
    Text t = six_digits(fraction * 100);
    t.add_ascii(" %");
    return t;
}

// A spread's figures, to three significant digits: a table to read, the
// JSON has six.
Text three_digits(double value) { return significant_figure(value, 3); }

// A build whose response never reaches the level has no such figure: NaN.
Text spread_percent(double fraction) {
    Text t;
    if (std::isnan(fraction)) {
        t.add_ascii("no crossing");
        return t;
    }
    t = three_digits(fraction * 100);
    t.add_ascii(" %");
    return t;
}

Text spread_decibels(double db) {
    Text t = three_digits(db);
    t.add_ascii(" dB");
    return t;
}

// A figure's 5th, 50th and 95th percentiles over the random builds.
void write_spread(std::string_view section, std::string_view figure, const Percentiles& p, Text (*shown)(double)) {
    constexpr int figure_at = 9, p5_at = 23, p50_at = 37, p95_at = 51;
    Line line;
    line.add_ascii(section).to(figure_at).add_ascii(figure).to(p5_at).add(shown(p.p5).view());
    line.apart(p50_at).add(shown(p.p50).view()).apart(p95_at).add(shown(p.p95).view());
    line.write();
}

void write_monte_carlo(const Result& r) {
    const MonteCarlo& mc = r.monte_carlo;
    const Trials& t = r.trials;
    Prose title;
    title.add_ascii("Monte Carlo: ").append_ascii(std::to_string(mc.trials)).append_ascii(mc.trials == 1 ? " build" : " builds");
    title.add_ascii("resistors ").append(percent_of(t.resistor_tolerance).view());
    title.add_ascii("capacitors ").append(percent_of(t.capacitor_tolerance).view());
    title.add_ascii(t.distribution == Distribution::normal ? "normal (3 sigma)" : "uniform");
    title.add_ascii("seed ").append_ascii(std::to_string(t.seed));
    title.write();
    Line head;
    head.add_ascii("Section").to(9).add_ascii("Change").to(23).add_ascii("5 %").to(37).add_ascii("50 %").to(51).add_ascii("95 %");
    head.write();
    for (int i = 0; i < r.built.count; ++i) {
        write_spread(std::to_string(i + 1), "f0", mc.f0_change[i], spread_percent);
        write_spread("", "Q", mc.q_change[i], spread_percent);
    }
    write_spread("Filter", "-3 dB point", mc.f3db_shift, spread_percent);
    write_spread("", "pass band", mc.passband_db, spread_decibels);
    const Limits& limits = r.limits;
    if (limits.stopband.given) {
        Line line;
        line.add_ascii("Stop band met by ").add(percent_of(mc.stopband_share).view()).add_ascii(" of the builds");
        line.write();
    }
    if (limits.passband_db >= 0) {
        Line line;
        line.add_ascii("Pass band within ").add_ascii(figure_text(limits.passband_db)).add_ascii(" dB of the design in ");
        line.add(percent_of(mc.passband_share).view()).add_ascii(" of the builds");
        line.write();
    }
    if (limits.any()) {
        Line line;
        line.add_ascii("Yield: ").add(percent_of(mc.yield).view());
        line.write();
    }
}

}  // namespace

void write_sections(const Result& r) {
    const bool compared = r.analysis.compared;
    const Row head = heading(compared);
    const Layout layout = layout_of(r, head);
    write_title(r);
    console::write(U"\n");
    write_row(head, layout);
    for (int i = 0; i < r.built.count; ++i) {
        if (i > 0) console::write(U"\n");
        Row rows[6];
        const int row_count = section_rows(r.built.sections[i], r.analysis.sections[i], compared, i + 1, rows);
        for (int k = 0; k < row_count; ++k) write_row(rows[k], layout);
    }
    console::write(U"\n");
    if (compared) write_summary(r);
    if (r.limits.passband.given) write_passband(r);
    if (r.limits.stopband.given) write_stopband(r);
    if (r.noise.asked) write_noise(r);
    if (r.headroom.swing_given) write_headroom(r);
    if (r.step_settles) write_step(r);
    Prose gbw;
    gbw.add(U"Op-amps: " + gbw_needed(r.gbw_for_passband_hz, r.gbw_for_passband_compensated_hz));
    gbw.write();
    write_most_sensitive(r);
    if (r.monte_carlo.trials > 0) {
        console::write(U"\n");
        write_monte_carlo(r);
    }
    console::write(U"\n");
    write_sensitivities(r, layout);
}

}  // namespace quelvane
