/*
 * Ties each output format to its writer through one table of rows. The drawing and sections
 * writers start the console before they print, as their text is in the terminal's characters; the
 * others build a whole string and pass it to console::write_bytes. Callers list the rows through
 * format_entries or fetch one through format_entry, then use its needs to plan the work and its
 * write to put out the result.
 */
#include "command/formats.h"

#include "console/output.h"
#include "console/terminal.h"
#include "report/bom.h"
#include "report/families.h"
#include "report/json.h"
#include "report/response_csv.h"
#include "report/search_data.h"
#include "report/sections.h"
#include "report/spice.h"
#include "report/step_csv.h"

namespace quelvane {

namespace {

// Text in the terminal's characters, drawn as the dialogue draws it.
void drawing(const Result& r) {
    console::start();
    draw_report(r.built);
}

void sections(const Result& r) {
    console::start();
    write_sections(r);
}

// Bytes in an encoding of their own.
void spice(const Result& r) { console::write_bytes(netlist(r)); }
void json(const Result& r) { console::write_bytes(json_text(r)); }
void response(const Result& r) { console::write_bytes(response_csv(r)); }
void bom(const Result& r) { console::write_bytes(bill_of_materials(r)); }
void families(const Result& r) { console::write_bytes(families_table(r)); }
void step(const Result& r) { console::write_bytes(step_csv(r)); }

// Shared by the sections and json rows, so that both ask for the same figures.
constexpr Needs table_figures{
    .sections = true, .filter = true, .sensitivities = true, .monte_carlo = true, .step_figures = true, .gbw = true};

// The drawing row stays first, because format_entry falls back on entries[0].
constexpr FormatEntry entries[] = {
    {Format::drawing, "drawing", {}, false, " (the default): the report's drawing and table", drawing},
    {Format::sections, "sections", table_figures, true,
     ": every section's parts, f0, Q and op-amp GBW,\nand the -3 dB point", sections},
    {Format::spice, "spice", {.sections = true, .gbw = true}, false, ": a netlist for ngspice", spice},
    {Format::json, "json", table_figures, true,
     ": the design and its sections as numbers, with\nf3db_hz (the -3 dB point) and table_cutoff_hz", json},
    {Format::response, "response", {.sweep = true, .band = true}, true, ": magnitude, phase and group delay as CSV",
     response},
    {Format::bom, "bom", {.sections = true, .gbw = true}, false, ": the bill of materials as CSV", bom},
    {Format::families, "families", {.families = true}, false, ": with --stopband, every family's least order",
     families},
    {Format::step, "step", {.step = true}, false, ": the step response as CSV, until it has settled", step},
};

}  // namespace

std::span<const FormatEntry> format_entries() { return entries; }

const FormatEntry& format_entry(Format format) {
    for (const FormatEntry& e : entries)
        if (e.format == format) return e;
    // Reached for a Format without a row: a new enumerator lacking one would get the drawing.
    return entries[0];
}

// study_of ORs these into the format's needs, so overlaps such as the response format's sweep do
// no harm.
Needs plot_needs() { return {.sweep = true, .delay_peaks = true, .band = true, .band_delay = true}; }

}  // namespace quelvane
