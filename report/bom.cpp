#include "report/bom.h"

#include <algorithm>

#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// Significant digits of a series' values: two up to E24, three beyond.
int digits_of(Series series) {
    switch (series) {
        case Series::none: return 4;
        case Series::e6:
        case Series::e12:
        case Series::e24: return 2;
        case Series::e48:
        case Series::e96:
        case Series::e192: return 3;
    }
    return 4;
}

// Where a value comes from, for the buyer: its series; "exact" for a part the
// chooser solved without one (its value is to be made up or trimmed); nothing
// for a value as given or computed.
std::string source_text(const PartSource& source) {
    if (source.series != Series::none) return series_name(source.series);
    return source.solved ? "exact" : "";
}

std::string text_of(const Marking& m) {
    std::string text = utf8_of(m.digits);
    if (m.prefix != 0) text += m.prefix;
    return text;
}

// One line of the bill: a value, and the parts that take it.
struct Entry {
    bool resistor = false;
    double value = 0;
    std::string text;
    std::string source;
    int numbers[4 * most_sections] = {};
    int count = 0;
};

bool before(const Entry& a, const Entry& b) {
    if (a.resistor != b.resistor) return !a.resistor;
    return a.value < b.value;
}

// An op-amp's figure as a buyer reads it: three digits, the prefix and the
// unit.
std::string figure_with(double value, const char* unit) {
    const Marking m = marking(value, 3);
    std::string text = text_of({m.digits, 0});
    text += ' ';
    if (m.prefix != 0) text += m.prefix;
    return text + unit;
}

std::string gbw_text(double hz) { return figure_with(hz, "Hz"); }

// The op-amp to buy: the one given, or the GBW the pass band needs (with
// the parts compensated, where they are); commas would part the cells.
std::string opamp_value(const Result& r) {
    const std::optional<double>& needed = r.compensated ? r.gbw_for_passband_compensated_hz : r.gbw_for_passband_hz;
    const std::string need = needed ? "GBW >= " + gbw_text(*needed) : "no GBW keeps the pass band within 0.1 dB";
    if (r.opamp.ideal()) return need;
    std::string given = "GBW " + gbw_text(r.opamp.gbw_hz) + " gain " + figure_text(r.opamp.gain_db) + " dB";
    if (r.opamp.output_resistance_ohm > 0) given += " output " + figure_with(r.opamp.output_resistance_ohm, "ohm");
    if (r.opamp.input_capacitance_f > 0) given += " input " + figure_with(r.opamp.input_capacitance_f, "F");
    return given + " (" + need + ")";
}

std::string op_amps(const Result& r) {
    std::string line;
    for (int i = 1; i <= r.built.count; ++i) {
        if (i > 1) line += ' ';
        line += 'U';
        line += std::to_string(i);
    }
    line += ",op-amp,";
    line += opamp_value(r);
    line += ",,";
    line += std::to_string(r.built.count);
    line += '\n';
    return line;
}

}  // namespace

std::string bill_of_materials(const Result& r) {
    Part parts[4 * most_sections];
    const int count = parts_of(r.built, parts);
    Entry entries[4 * most_sections];
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const Part& part = parts[i];
        const std::string text = text_of(marking(part.value, digits_of(r.sources[i].series)));
        const std::string source = source_text(r.sources[i]);
        Entry* entry = std::find_if(entries, entries + used, [&](const Entry& e) {
            return e.resistor == part.resistor() && e.text == text && e.source == source;
        });
        if (entry == entries + used) *entry = {part.resistor(), part.value, text, source, {}, 0}, ++used;
        entry->numbers[entry->count++] = part.number;
    }
    std::stable_sort(entries, entries + used, before);
    std::string out = "references,kind,value,series,count\n";
    for (int i = 0; i < used; ++i) {
        Entry& l = entries[i];
        std::sort(l.numbers, l.numbers + l.count);
        for (int k = 0; k < l.count; ++k) {
            if (k > 0) out += ' ';
            out += l.resistor ? 'R' : 'C';
            out += std::to_string(l.numbers[k]);
        }
        out += l.resistor ? ",resistor," : ",capacitor,";
        out += l.text;
        out += ',';
        out += l.source;
        out += ',';
        out += std::to_string(l.count);
        out += '\n';
    }
    return out + op_amps(r);
}

}  // namespace quelvane
