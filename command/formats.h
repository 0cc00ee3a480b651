// The output formats, one row a format: its name, the figures it needs
// worked out, whether it takes random builds, what the usage says of it,
// and its writer. The option reader, the usage and the dispatch all read
// this table, so that a new format is a row and a writer.
#pragma once

#include <span>
#include <string_view>

#include "command/request.h"
#include "result/result.h"

namespace quelvane {

struct FormatEntry {
    Format format;
    std::string_view name;
    Needs needs;
    bool takes_trials;
    std::string_view description;  // what the usage says after the name, its lines parted by "\n"
    void (*write)(const Result&);
};

std::span<const FormatEntry> format_entries();

const FormatEntry& format_entry(Format format);

// What a plot needs besides its format's figures.
Needs plot_needs();

}  // namespace quelvane
