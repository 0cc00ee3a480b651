/*
 * Turns the program's arguments into a Reading, which holds either a filled-in Request or the text
 * of a refusal. prepared first sets aside values joined to flags, mistyped single-dash words and
 * what follows "--"; CLI11 then sorts the rest into the Options, and read_options decides between
 * help, a refusal, the version and a design. read_design calls the readers in an order that
 * matters, because later checks use the format, kind, limits and cutoff that earlier ones stored.
 * The readers return a Check, and the first one that failed ends the reading, so the Request
 * beside a refusal may be half filled.
 */
#include "command/cli11.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "command/formats.h"
#include "command/request.h"
#include "command/values.h"
#include "filter/opamp.h"
#include "report/quantity.h"
#include "console/file.h"
#include "filter/design.h"
#include "report/names.h"

namespace quelvane {

namespace {

// The options as CLI11 reads them: every value as its text, so that each
// refusal names its option in our own words. A value may be left out, so a
// missing one is ours to report too.
struct Options {
    // Has to stay the first member: members are initialized in the order they are declared, and
    // the initializers below call into app. It also owns the options, so the pointers are good
    // just as long as this object lives.
    CLI::App app{"quelvane"};
    // Our own usage, not CLI11's.
    CLI::Option* help = (app.set_help_flag(), app.add_flag("-h,--help"));
    CLI::Option* version = app.add_flag("--version");
    CLI::Option* butterworth = app.add_flag("--butterworth");
    CLI::Option* bessel = app.add_flag("--bessel");
    // The one family that carries a value, its ripple, and so the one made with valued instead of
    // add_flag.
    CLI::Option* chebyshev = valued("--chebyshev");
    CLI::Option* lowpass = app.add_flag("--lowpass");
    CLI::Option* highpass = app.add_flag("--highpass");
    CLI::Option* order = valued("-n,--order");
    CLI::Option* cutoff = valued("-f,--cutoff");
    CLI::Option* cutoff_at = valued("--cutoff-at");
    CLI::Option* from_poles = app.add_flag("--from-poles");
    CLI::Option* resistor = valued("-R,--resistor");
    CLI::Option* capacitor = valued("-C,--capacitor");
    CLI::Option* format = valued("--format");
    CLI::Option* series = valued("--series");
    CLI::Option* capacitors = valued("--capacitors");
    CLI::Option* resistors = valued("--resistors");
    CLI::Option* stopband = valued("--stopband");
    CLI::Option* passband = valued("--passband");
    CLI::Option* plot_range = valued("--plot-range");
    CLI::Option* passband_tolerance = valued("--passband-tolerance");
    CLI::Option* trials = valued("--trials");
    CLI::Option* seed = valued("--seed");
    CLI::Option* distribution = valued("--distribution");
    CLI::Option* resistor_tolerance = valued("--resistor-tolerance");
    CLI::Option* capacitor_tolerance = valued("--capacitor-tolerance");
    CLI::Option* threads = valued("--threads");
    CLI::Option* opamp_gbw = valued("--opamp-gbw");
    CLI::Option* opamp_gain = valued("--opamp-gain");
    CLI::Option* opamp_output_resistance = valued("--opamp-output-resistance");
    CLI::Option* opamp_input_capacitance = valued("--opamp-input-capacitance");
    CLI::Option* compensate = app.add_flag("--compensate");
    CLI::Option* noise = app.add_flag("--noise");
    CLI::Option* temperature = valued("--temperature");
    CLI::Option* opamp_noise = valued("--opamp-noise");
    CLI::Option* opamp_current_noise = valued("--opamp-current-noise");
    CLI::Option* noise_band = valued("--noise-band");
    CLI::Option* opamp_swing = valued("--opamp-swing");
    CLI::Option* plot = valued("--plot");
    CLI::Option* points = valued("--points");
    // What each --flag=VALUE gave, taken off before CLI11 reads it: CLI11
    // would take --help=1 for help, and --lowpass=true for the flag alone.
    std::vector<std::pair<const CLI::Option*, std::string>> flag_values;

    // Without this CLI11 would throw at a word it does not know. With it, such words end up in
    // remaining(), where read_options refuses them in the wording of stray.
    Options() { app.allow_extras(); }

    CLI::Option* valued(const char* names) {
        // The minimum of 0 lets a value be missing without an error from CLI11, and TakeAll keeps
        // the values of a repeated option, so that value_of can see and refuse both cases.
        // allow_extra_args(false) keeps one occurrence from swallowing the words after its value.
        return app.add_option(names)->expected(0, 1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->allow_extra_args(false);
    }
};

// get_single_name prefers the long name, so a bad "-n 99" is refused as --order. Every option
// above has a long name, which is why two dashes are right here.
std::string name_of(const CLI::Option* option) { return "--" + option->get_single_name(); }

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

// A word of a list of choices, as it may be written: in any letter case.
bool same_word(std::string_view a, std::string_view b) {
    // Lowers ASCII letters alone and so does not depend on the locale as std::tower's relatives
    // do; the bytes of a UTF-8 character pass through unchanged.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// In rising order, since listed prints a list as it stands. It serves both as what --series
// accepts and as the words names_a_series looks for.
constexpr Series all_series[] = {Series::e6, Series::e12, Series::e24, Series::e48, Series::e96, Series::e192};

// Whether a value names a series: E12 given where a value was wanted.
bool names_a_series(std::string_view text) {
    for (Series s : all_series)
        if (same_word(text, series_name(s))) return true;
    return false;
}

// The result of one step of the reading. An empty refusal is success, so "return {}" passes, and a
// failure must carry some text or it would go unnoticed.
struct Check {
    std::string refusal;
    bool failed() const { return !refusal.empty(); }
};

// add_flag options expect no value and valued ones up to one, so a maximum of zero tells the two
// apart.
bool is_flag(const CLI::Option* option) { return option->get_expected_max() == 0; }

// A flag given without a value, every time.
Check valueless(const Options& o, const CLI::Option* flag) {
    // Options are compared by address, which works because app holds a single object for each.
    // With --lowpass=true, prepared has stored the pair of lowpass and "true", and the refusal
    // reads "--lowpass takes no value, not 'true'".
    for (const auto& [option, value] : o.flag_values)
        if (option == flag) return {name_of(flag) + " takes no value, not " + in_quotes(value)};
    return {};
}

// Given at most once, and a flag without a value.
Check once(const Options& o, const CLI::Option* option) {
    // prepared passes on the bare name of a flag that had a value, so "--lowpass --lowpass=yes"
    // counts as two and is refused as given twice before its value is looked at.
    if (option->count() > 1) return {name_of(option) + " is given twice"};
    return valueless(o, option);
}

// Given plainly, as --help and not --help=1, at least once.
bool given(const Options& o, const CLI::Option* flag) {
    // CLI11 counts --help=1 too, since it gets the bare --help for it. Taking those off leaves the
    // plain ones: --help=1 gives 1 > 1, not given, while "--help --help=1" gives 2 > 1, given.
    std::size_t with_value = 0;
    for (const auto& entry : o.flag_values) with_value += entry.first == flag;
    return flag->count() > with_value;
}

// The value of an option given once, or why there is none.
Check value_of(const CLI::Option* option, const char* expects, std::string& value) {
    // Repetition comes first, as results()[0] would otherwise quietly stand for the whole list.
    if (option->count() > 1) return {name_of(option) + " is given twice"};
    // An option that is not on the line has no results at all. A reader may thus call this without
    // looking at count(), and a required option left out is refused with what it expects, as
    // read_design does for --cutoff.
    if (option->results().empty() || option->results()[0].empty()) return {name_of(option) + " expects " + expects};
    value = option->results()[0];
    return {};
}

Check read_integer(const CLI::Option* option, int least, int most, int& value) {
    const std::string expects = "an integer from " + std::to_string(least) + " to " + std::to_string(most);
    std::string text;
    if (Check c = value_of(option, expects.c_str(), text); c.failed()) return c;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and stops at the first character it cannot use, so the end has to
    // be compared as well: "12x" reads as 12 with "x" left over and is refused. A number outside
    // the range has already been written to value when the refusal is returned.
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc{} || result.ptr != end || value < least || value > most)
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    return {};
}

// table, or 3db (or 3dB, as it is written).
Check read_cutoff_at(const CLI::Option* option, CutoffAt& cutoff_at) {
    const char* expects = "table or 3db";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    constexpr std::pair<const char*, CutoffAt> places[] = {{"table", CutoffAt::table}, {"3db", CutoffAt::minus_3db}};
    for (const auto& [name, place] : places)
        if (same_word(text, name)) {
            cutoff_at = place;
            return {};
        }
    return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
}

// From 0.01 to 3 dB, with dB or without: the table's 0.25, 0.5, 1 and 2
// from it, the others from the poles.
Check read_ripple(const CLI::Option* option, Family& family) {
    const char* expects = "a ripple in dB from 0.01 to 3, such as 0.5 or 1dB";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    std::string_view number = text;
    // Asking for more than two characters keeps a bare "dB" whole, for from_chars to refuse, while
    // "1dB" is cut to "1".
    if (number.size() > 2 && same_word(number.substr(number.size() - 2), "db")) number.remove_suffix(2);
    double ripple = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), ripple);
    // from_chars reads "nan" and "inf" as numbers. Neither passes the range test that follows,
    // because it asks for the ripple to lie inside the bounds, and a comparison with NaN is false.
    if (result.ec == std::errc{} && result.ptr == number.data() + number.size() && !number.empty())
        if (ripple >= least_ripple_db && ripple <= most_ripple_db) {
            family = {FamilyName::chebyshev, ripple};
            return {};
        }
    return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
}

Check read_quantity(const CLI::Option* option, Unit unit, Value& value) {
    // The wording is for messages alone. A unit that is not tested for here gets the current's.
    const char* expects = unit == Unit::hertz ? "a frequency such as 1500, 1.5k or 1.5kHz"
                          : unit == Unit::ohm ? "a resistance such as 10k, 4k7 or 10kΩ"
                          : unit == Unit::farad ? "a capacitance such as 4.7n, 2n2 or 4.7nF"
                          : unit == Unit::volt ? "a voltage such as 10, 2.5V or 500m"
                                              : "a current such as 1m or 1mA";
    // -R 10k --resistor=E96, meant as --resistors: a word one letter off.
    if (unit != Unit::hertz)
        for (const std::string& given : option->results())
            if (names_a_series(given))
                return {name_of(option) + " takes " + (unit == Unit::ohm ? "a resistance" : "a capacitance") +
                        ", not a series: did you mean " + name_of(option) + "s=" + given + "?"};
    // Comes after the search for a series name on purpose: "-R 10k --resistor=E96" gives one
    // option twice, and value_of would refuse it for that before the likelier slip could be named.
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    value = read_value(text, unit);
    switch (value.status) {
        case Value::Status::valid:
            return {};
        case Value::Status::not_a_value:
            return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
        // Zero has a status of its own because read_from_zero accepts it; here it is refused
        // together with negative values.
        case Value::Status::zero:
        case Value::Status::not_positive:
            return {name_of(option) + " expects a value above zero, not " + in_quotes(text)};
        case Value::Status::beyond:
            return {name_of(option) + " expects a value single precision holds, not " + in_quotes(text)};
    }
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // Status. Until it has a case, such a status would pass as success here.
    return {};
}

// "drawing, sections, ... or families", from the table of formats.
std::string format_names(bool (*wanted)(const FormatEntry&)) {
    // The views point into the table of formats, which is static, so they outlive this list.
    std::vector<std::string_view> names;
    for (const FormatEntry& f : format_entries())
        if (wanted(f)) names.push_back(f.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with " or " and those between with a comma: three names give "a,
        // b or c", two give "a or b", and one stands alone.
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

Check read_format(const CLI::Option* option, Format& format) {
    // Built from the table, so that a new row shows up in the message as soon as it is accepted
    // below.
    const std::string expects = format_names([](const FormatEntry&) { return true; });
    std::string text;
    if (Check c = value_of(option, expects.c_str(), text); c.failed()) return c;
    for (const FormatEntry& f : format_entries())
        if (same_word(text, f.name)) {
            format = f.format;
            return {};
        }
    return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
}

// "--butterworth, --bessel or --chebyshev=RIPPLE"
std::string listed(std::initializer_list<const CLI::Option*> options) {
    std::string names;
    std::size_t i = 0;
    for (const CLI::Option* option : options) {
        // i counts the names written so far, as an initializer_list loop has no index. Of three
        // options the first makes it 1, the second 2, which gives a comma, and the third 3, which
        // equals the size and gives " or ".
        if (i > 0) names += ++i == options.size() ? " or " : ", ";
        else ++i;
        names += name_of(option);
        // The placeholder is fixed text, right because --chebyshev is the only option with a value
        // that one_of is asked about.
        if (option->get_expected_max() > 0) names += "=RIPPLE";
    }
    return names;
}

// "E6, E12 or E24"
std::string listed(std::span<const Series> list) {
    std::string names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) names += i + 1 == list.size() ? " or " : ", ";
        names += series_name(list[i]);
    }
    return names;
}

// One of the list, in either case.
Check read_series(const CLI::Option* option, std::span<const Series> list, Series& series) {
    // The list decides both what is accepted and what the message offers, so --capacitors=E96 is
    // refused with "E6, E12 or E24" although E96 is a series elsewhere.
    const std::string expects = listed(list);
    std::string text;
    if (Check c = value_of(option, expects.c_str(), text); c.failed()) return c;
    for (Series s : list)
        if (same_word(text, series_name(s))) {
            series = s;
            return {};
        }
    return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
}

// --series, or the capacitors' and the resistors' series, but not both ways.
Check read_choice(const Options& o, Choice& choice) {
    // These two lists overlap at E24 alone; the finer series are for resistors and the coarser for
    // capacitors.
    constexpr Series capacitor_series[] = {Series::e6, Series::e12, Series::e24};
    constexpr Series resistor_series[] = {Series::e24, Series::e48, Series::e96, Series::e192};
    // The conflict is looked for before any value is read, so a misspelt series does not hide it.
    // When both other options are given, the capacitors' is the one named.
    if (o.series->count() > 0 && (o.capacitors->count() > 0 || o.resistors->count() > 0))
        return {"--series rounds every computed element; it does not go with " +
                name_of(o.capacitors->count() > 0 ? o.capacitors : o.resistors)};
    // Each member is written just when its option is on the line; otherwise Choice keeps the value
    // it was made with.
    if (o.series->count() > 0)
        if (Check c = read_series(o.series, all_series, choice.series); c.failed()) return c;
    if (o.capacitors->count() > 0)
        if (Check c = read_series(o.capacitors, capacitor_series, choice.capacitors); c.failed()) return c;
    if (o.resistors->count() > 0)
        if (Check c = read_series(o.resistors, resistor_series, choice.resistors); c.failed()) return c;
    return {};
}

// A number and nothing else after it but what `after` allows.
bool read_number(std::string_view text, double& number, std::initializer_list<std::string_view> after = {}) {
    // At most one unit is taken off, the first that matches, along with one space before it: "100
    // dB" becomes "100". A text that ends in none of them is read as it stands.
    for (std::string_view unit : after)
        if (text.ends_with(unit)) {
            text.remove_suffix(unit.size());
            if (text.ends_with(' ')) text.remove_suffix(1);
            break;
        }
    // A unit alone, such as "%", is empty by now, so emptiness has to be tested before the first
    // character is looked at.
    if (text.empty() || text[0] == '+') return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up, and isfinite turns away "inf" and "nan", which from_chars
    // accepts. On false, number may still have been changed.
    return result.ec == std::errc{} && result.ptr == text.data() + text.size() && std::isfinite(number);
}

// In percent, as engineers write tolerances: 1, 0.5, 5 % or 1%; from zero
// up to, not including, all of it.
Check read_tolerance(const CLI::Option* option, double& fraction) {
    const char* expects = "a tolerance in percent such as 1, 0.5 or 5%, from zero up to 100";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    // Read into a local, so that the caller's fraction keeps its value when the text is refused.
    double number = 0;
    if (!read_number(text, number, {"%"}) || number < 0 || number >= 100)
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    // Callers get a fraction, not percent: "5%" is stored as 0.05.
    fraction = number / 100;
    return {};
}

// A whole number from least to most.
Check read_count(const CLI::Option* option, const char* expects, long least, long most, long& count) {
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    // A number too large for long sets ec and leaves count alone, but one merely outside least and
    // most has been stored by the time it is refused.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || count < least || count > most)
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    return {};
}

Check read_seed(const CLI::Option* option, std::uint64_t& seed) {
    const char* expects = "a whole number from 0 to 18446744073709551615";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    // No range test is needed: the type's own limits are the range. from_chars takes no minus sign
    // for an unsigned type, and 18446744073709551616, one past the largest, sets ec.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    return {};
}

Check read_distribution(const CLI::Option* option, Distribution& distribution) {
    const char* expects = "uniform or normal";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    if (!same_word(text, "uniform") && !same_word(text, "normal"))
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    // Anything but the two words has been refused above, so what is not normal must be uniform.
    distribution = same_word(text, "normal") ? Distribution::normal : Distribution::uniform;
    return {};
}

// Decibels above zero (or from zero, when zero is allowed), with dB or without.
Check read_decibels(const CLI::Option* option, const std::string& text, const char* expects, bool zero, double& db) {
    // Takes the text instead of fetching it, because read_edge has just the part after the colon
    // to offer; the message then quotes that part alone.
    if (!read_number(text, db, {"dB", "db", "DB"}) || db < 0 || (!zero && db == 0))
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    return {};
}

// FREQ:DB, the frequency as --cutoff takes it: example is what the message
// shows.
Check read_edge(const CLI::Option* option, const char* example, double& hz, double& db) {
    const std::string expects = std::string("a frequency and an attenuation such as ") + example;
    std::string text;
    if (Check c = value_of(option, expects.c_str(), text); c.failed()) return c;
    const std::size_t colon = text.find(':');
    // Both sides of the colon must hold something, so ":40" and "5k:" are refused here, with the
    // message that shows the full form.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    const Value frequency = read_value(std::string_view(text).substr(0, colon), Unit::hertz);
    if (frequency.status != Value::Status::valid)
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    // Stored before the decibels are read; a caller must not use it when this returns a failure.
    hz = frequency.base;
    // The frequency is right by now, so the message speaks of the second half only:
    // --stopband=5k:0 gives "expects an attenuation above 0 dB after the frequency, such as 5k:40,
    // not '0'".
    const std::string after = std::string("an attenuation above 0 dB after the frequency, such as ") + example;
    return read_decibels(option, text.substr(colon + 1), after.c_str(), false, db);
}

Check read_limits(const Options& o, Request& request) {
    Limits& l = request.limits;
    if (o.stopband->count() > 0) {
        if (Check c = read_edge(o.stopband, "5k:40", l.stopband.hz, l.stopband.db); c.failed()) return c;
        // Set after the edge has been read in full. The later checks go by this mark and not by
        // the numbers, which a failed reading may have touched.
        l.stopband.given = true;
    }
    if (o.passband->count() > 0) {
        if (Check c = read_edge(o.passband, "20k:0.1", l.passband.hz, l.passband.db); c.failed()) return c;
        l.passband.given = true;
    }
    // Whether this option has random builds to go with is left to check_together, since the trials
    // have not been read yet.
    if (o.passband_tolerance->count() > 0) {
        std::string text;
        const char* expects = "a deviation in dB from zero up, such as 0.5";
        if (Check c = value_of(o.passband_tolerance, expects, text); c.failed()) return c;
        // Zero is allowed here, unlike in the two edges above, hence the true.
        if (Check c = read_decibels(o.passband_tolerance, text, expects, true, request.limits.passband_db); c.failed())
            return c;
    }
    return {};
}

Check read_trials(const Options& o, Trials& trials) {
    // The least count is 1, which leaves 0 free to mean that no random builds are asked for;
    // check_together relies on that.
    if (o.trials->count() > 0)
        if (Check c = read_count(o.trials, "a whole number of trials from 1 to 10000000", 1, 10000000, trials.count);
            c.failed())
            return c;
    if (o.seed->count() > 0)
        if (Check c = read_seed(o.seed, trials.seed); c.failed()) return c;
    if (o.distribution->count() > 0)
        if (Check c = read_distribution(o.distribution, trials.distribution); c.failed()) return c;
    if (o.resistor_tolerance->count() > 0)
        if (Check c = read_tolerance(o.resistor_tolerance, trials.resistor_tolerance); c.failed()) return c;
    if (o.capacitor_tolerance->count() > 0)
        if (Check c = read_tolerance(o.capacitor_tolerance, trials.capacitor_tolerance); c.failed()) return c;
    if (o.threads->count() > 0) {
        // read_count writes a long while the field is an int. The upper bound of 1024 is what
        // makes the cast below lossless.
        long threads = 0;
        if (Check c = read_count(o.threads, "a whole number of threads from 1 to 1024", 1, 1024, threads); c.failed())
            return c;
        trials.threads = static_cast<int>(threads);
    }
    return {};
}

// A value that may also be zero (a resistance, a capacitance), as values
// are written elsewhere.
Check read_from_zero(const CLI::Option* option, Unit unit, const char* expects, double& value) {
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    const Value v = read_value(text, unit);
    // Status zero passes here, where read_quantity refuses it. Negative values and those beyond
    // single precision get the same refusal as a text that is no value.
    if (v.status != Value::Status::valid && v.status != Value::Status::zero)
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    value = v.base;
    return {};
}

// The op-amp every section is built with; its other figures go with its GBW.
Check read_opamp(const Options& o, Request& request) {
    OpAmp& a = request.opamp;
    // Without a GBW there is no op-amp to describe, so the first of its other options found is
    // refused, and with none of them the Request stays as it was.
    if (o.opamp_gbw->count() == 0) {
        for (const CLI::Option* option : {o.opamp_gain, o.opamp_output_resistance, o.opamp_input_capacitance, o.compensate})
            if (option->count() > 0) return {name_of(option) + " goes with --opamp-gbw=FREQ"};
        return {};
    }
    Value gbw;
    if (Check c = read_quantity(o.opamp_gbw, Unit::hertz, gbw); c.failed()) return c;
    a.gbw_hz = gbw.base;
    if (o.opamp_gain->count() > 0) {
        // Far beyond any op-amp's, a gain in dB is a ratio mistyped.
        const char* expects = "an open-loop gain from 20 to 300 dB, such as 100 or 100dB";
        std::string text;
        if (Check c = value_of(o.opamp_gain, expects, text); c.failed()) return c;
        // The range is inclusive at both ends, and a ratio such as 100000 falls outside it.
        if (!read_number(text, a.gain_db, {"dB", "db", "DB"}) || !(a.gain_db >= 20 && a.gain_db <= 300))
            return {name_of(o.opamp_gain) + " expects " + expects + ", not " + in_quotes(text)};
    }
    if (o.opamp_output_resistance->count() > 0)
        if (Check c = read_from_zero(o.opamp_output_resistance, Unit::ohm, "a resistance from zero up, such as 50 or 50R",
                                     a.output_resistance_ohm);
            c.failed())
            return c;
    if (o.opamp_input_capacitance->count() > 0)
        if (Check c = read_from_zero(o.opamp_input_capacitance, Unit::farad, "a capacitance from zero up, such as 5p or 5pF",
                                     a.input_capacitance_f);
            c.failed())
            return c;
    // count() is above zero for --compensate=yes as well, since CLI11 was given the bare name. The
    // call to once below is what refuses that and a repeated flag.
    request.compensate = o.compensate->count() > 0;
    return once(o, o.compensate);
}

// LOW:HIGH, two frequencies as --cutoff takes them, the first below the second.
Check read_band(const CLI::Option* option, double& low, double& high) {
    const char* expects = "two frequencies, the lower first, such as 10:100k";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    const std::size_t colon = text.find(':');
    const Value a = read_value(std::string_view(text).substr(0, colon == std::string::npos ? 0 : colon), Unit::hertz);
    // The case without a colon needs its own branch: npos + 1 wraps round to 0, and substr would
    // then read the whole text as the second frequency.
    const Value b = colon == std::string::npos ? Value{} : read_value(std::string_view(text).substr(colon + 1), Unit::hertz);
    // Written as not-below, so equal frequencies are refused too: neither "10:10" nor "100k:10" is
    // a band.
    if (a.status != Value::Status::valid || b.status != Value::Status::valid || !(a.base < b.base))
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    // Both ends are stored together, after both have been found valid, so a refusal leaves the
    // caller's band as it was.
    low = a.base;
    high = b.base;
    return {};
}

// Degrees Celsius, above absolute zero: 25, 25C, 25°C, -40.
Check read_temperature(const CLI::Option* option, double& celsius) {
    const char* expects = "a temperature in degrees Celsius above -273.15, such as 25 or 70C";
    std::string text;
    if (Check c = value_of(option, expects, text); c.failed()) return c;
    std::string_view number = text;
    // The degree sign with C has to be tried before C alone, or "25°C" would lose just its letter
    // and keep two bytes no number ends in. The literal is in two pieces because C is a hex digit
    // and would otherwise be read as part of the escape before it.
    for (std::string_view unit : {"\xC2\xB0" "C", "C"})
        if (number.ends_with(unit)) {
            number.remove_suffix(unit.size());
            break;
        }
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), celsius);
    // Zero kelvin itself is refused, as the comparison is strict, and "inf" needs the isfinite
    // test because it is above any bound.
    if (number.empty() || error != std::errc{} || end != number.data() + number.size() || !std::isfinite(celsius) ||
        !(celsius > -273.15))
        return {name_of(option) + " expects " + expects + ", not " + in_quotes(text)};
    return {};
}

// The noise figures: wanted with --noise or with any of their options.
Check read_noise(const Options& o, Request& request) {
    NoiseAsked& n = request.noise;
    const std::initializer_list<const CLI::Option*> options = {o.noise, o.temperature, o.opamp_noise,
                                                               o.opamp_current_noise, o.noise_band};
    // --opamp-swing is read further down but is not in this list, so on its own it does not ask
    // for the noise figures.
    for (const CLI::Option* option : options) n.wanted = n.wanted || option->count() > 0;
    // Only the flag needs this; the other options go through value_of, which refuses a repetition
    // itself.
    if (Check c = once(o, o.noise); c.failed()) return c;
    if (o.temperature->count() > 0)
        if (Check c = read_temperature(o.temperature, n.temperature_c); c.failed()) return c;
    if (o.opamp_noise->count() > 0)
        if (Check c = read_from_zero(o.opamp_noise, Unit::volt, "a noise density in V per root hertz, such as 4n or 4nV",
                                     n.opamp_voltage);
            c.failed())
            return c;
    if (o.opamp_current_noise->count() > 0)
        if (Check c = read_from_zero(o.opamp_current_noise, Unit::ampere,
                                     "a noise density in A per root hertz, such as 1p or 1pA", n.opamp_current);
            c.failed())
            return c;
    if (o.noise_band->count() > 0) {
        if (Check c = read_band(o.noise_band, n.low_hz, n.high_hz); c.failed()) return c;
        n.band_given = true;
    }
    // Goes through read_quantity, so a swing of zero is refused, while the noise densities above
    // may be zero.
    if (o.opamp_swing->count() > 0) {
        Value swing;
        if (Check c = read_quantity(o.opamp_swing, Unit::volt, swing); c.failed()) return c;
        request.opamp_swing_v = swing.base;
    }
    return {};
}

Check read_plot(const CLI::Option* option, std::string& file) {
    // Any text that is not empty will do here. Whether the file can be written shows when
    // write_design opens it, before the design is worked out.
    return value_of(option, "the name of the SVG file to write", file);
}

// Exactly one of the options: which one, or why not.
Check one_of(std::initializer_list<const CLI::Option*> options, const char* what, const CLI::Option*& chosen) {
    // Null means that none has been found yet, which both the test for a second one and the test
    // for a missing one depend on.
    chosen = nullptr;
    for (const CLI::Option* option : options) {
        if (option->count() == 0) continue;
        // The two are named in the order of the list, not of the command line. One option given
        // twice is a single entry here and passes, so callers still have to run once or value_of
        // on the chosen one.
        if (chosen != nullptr)
            return {name_of(chosen) + " and " + name_of(option) + " both give the " + what + "; give one of " + listed(options)};
        chosen = option;
    }
    if (chosen == nullptr) return {"the " + std::string(what) + " is missing: " + listed(options)};
    return {};
}

Check read_family(const Options& o, Family& chosen) {
    const CLI::Option* family = nullptr;
    if (Check c = one_of({o.butterworth, o.bessel, o.chebyshev}, "family", family); c.failed()) return c;
    // The ripple's reader fills in the whole family and refuses a repetition through value_of, so
    // once is left to the two flags.
    if (family == o.chebyshev) return read_ripple(o.chebyshev, chosen);
    chosen = family == o.butterworth ? Family::butterworth : Family::bessel;
    return once(o, family);
}

// The table of families stands for every family and order: what would
// choose one of them is out of place there.
Check read_families_table(const Options& o, const Request& request) {
    // Its designs are the families' own, with ideal op-amps.
    for (const CLI::Option* option :
         {o.butterworth, o.bessel, o.chebyshev, o.order, o.trials, o.series, o.capacitors, o.resistors, o.plot,
          o.passband_tolerance, o.opamp_gbw, o.opamp_gain, o.opamp_output_resistance, o.opamp_input_capacitance,
          o.compensate, o.noise, o.temperature, o.opamp_noise, o.opamp_current_noise, o.noise_band, o.opamp_swing,
          o.plot_range})
        if (option->count() > 0) return {"--format=families compares every family; it does not go with " + name_of(option)};
    // The mark is set by read_limits, which read_design therefore runs before this.
    if (!request.limits.stopband.given) return {"--format=families needs --stopband=FREQ:DB"};
    return {};
}

// The pass band against the stop band and the family's ripple.
Check check_passband(const Request& request) {
    const Passband& pass = request.limits.passband;
    const Stopband& stop = request.limits.stopband;
    const bool low = request.asked.kind == Kind::lowpass;
    // Equal frequencies are refused as well. For a low-pass, --passband=20k:0.1 with
    // --stopband=5k:40 fails because 20k is not below 5k; for a high-pass the same pair is in
    // order.
    if (stop.given && (low ? pass.hz >= stop.hz : pass.hz <= stop.hz))
        return {std::string("--passband needs a frequency ") + (low ? "below" : "above") + " the stop band's for a " +
                (low ? "low-pass" : "high-pass") + " design"};
    if (stop.given && pass.db >= stop.db) return {"--passband needs an attenuation below the stop band's"};
    // A ripple of 0.5 dB would itself use up more than the 0.1 dB of --passband=20k:0.1, wherever
    // the cutoff were placed.
    if (request.asked.family.ripple_db > pass.db)
        return {"--chebyshev's ripple is more than the " + figure_text(pass.db) + " dB --passband allows"};
    return {};
}

// What a stop band, a pass band and random builds ask of the rest of the
// line.
Check check_together(const Options& o, Request& request) {
    const Stopband& stop = request.limits.stopband;
    const bool low = request.asked.kind == Kind::lowpass;
    // The cutoff is compared with the stop band just when no pass band is given, because
    // read_design leaves fc unread otherwise; check_passband then compares the two edges instead.
    if (request.limits.passband.given) {
        if (Check c = check_passband(request); c.failed()) return c;
    } else if (stop.given && (low ? stop.hz <= request.asked.fc : stop.hz >= request.asked.fc)) {
        return {std::string("--stopband needs a frequency ") + (low ? "above" : "below") +
                " the cutoff for a " + (low ? "low-pass" : "high-pass") + " design"};
    }
    if (request.trials.count == 0) {
        // These options have been read already, so a bad value in one of them is refused before
        // the option is found to be out of place.
        for (const CLI::Option* option :
             {o.seed, o.distribution, o.resistor_tolerance, o.capacitor_tolerance, o.threads, o.passband_tolerance})
            if (option->count() > 0) return {name_of(option) + " goes with --trials=N"};
        return {};
    }
    // The default drawing takes no random builds, so sections stands in when no format was named.
    // format_given stays false, which keeps --plot on standard output possible.
    if (!request.format_given) request.format = Format::sections;
    if (!format_entry(request.format).takes_trials)
        return {"--trials goes with --format=" + format_names([](const FormatEntry& f) { return f.takes_trials; })};
    return {};
}

Check read_design(const Options& o, Request& request) {
    // The format comes first because it decides whether a family is read at all, and later what
    // --points counts.
    request.format_given = o.format->count() > 0;
    if (request.format_given)
        if (Check c = read_format(o.format, request.format); c.failed()) return c;
    // Has to run before the table of families is checked and before the order and cutoff are
    // looked for, as all of these ask which bands were given.
    if (Check c = read_limits(o, request); c.failed()) return c;
    const bool families = request.format == Format::families;
    if (families) {
        if (Check c = read_families_table(o, request); c.failed()) return c;
    } else if (Check c = read_family(o, request.asked.family); c.failed()) {
        return c;
    }
    const CLI::Option* kind = nullptr;
    if (Check c = one_of({o.lowpass, o.highpass}, "kind", kind); c.failed()) return c;
    // one_of does not notice a flag given twice or with a value, so the chosen one is checked
    // here.
    if (Check c = once(o, kind); c.failed()) return c;
    request.asked.kind = kind == o.lowpass ? Kind::lowpass : Kind::highpass;
    // Without an order, the stop band chooses it.
    const Limits& limits = request.limits;
    // The pass band places the cutoff.
    if (limits.passband.given)
        for (const CLI::Option* option : {o.cutoff, o.cutoff_at})
            if (option->count() > 0) return {"--passband places the cutoff; it does not go with " + name_of(option)};
    // Also true when there is neither an order nor a stop band. The two tests below refuse that
    // case, so past them it means that --order is on the line, and false means that the stop band
    // is to find the order.
    request.order_given = o.order->count() > 0 || !limits.stopband.given;
    // Tested before the general message, since a pass band without a stop band or an order
    // deserves the more exact one.
    if (o.order->count() == 0 && limits.passband.given && !limits.stopband.given)
        return {"--passband needs --stopband=FREQ:DB to find the order, or --order=N"};
    if (o.order->count() == 0 && request.order_given)
        return {"the order is missing: --order=N, 2 to 20 (or --stopband=FREQ:DB to find it)"};
    if (request.order_given)
        if (Check c = read_integer(o.order, 2, most_order, request.asked.n); c.failed()) return c;
    if (limits.passband.given) {
        // A design with a pass band is always made from its poles, as if --from-poles were given,
        // and fc is not set here.
        request.asked.synthesis = Synthesis::poles;
    } else {
        Value cutoff;
        // Called without a look at count(): a missing --cutoff is refused by value_of inside it.
        if (Check c = read_quantity(o.cutoff, Unit::hertz, cutoff); c.failed()) return c;
        request.asked.fc = cutoff.base;
    }
    if (o.cutoff_at->count() > 0)
        if (Check c = read_cutoff_at(o.cutoff_at, request.asked.cutoff_at); c.failed()) return c;
    if (o.from_poles->count() > 0) {
        if (Check c = once(o, o.from_poles); c.failed()) return c;
        request.asked.synthesis = Synthesis::poles;
    }
    const bool low = request.asked.kind == Kind::lowpass;
    // The other kind's option is looked for first, so that "--lowpass -C 10n" is told of the
    // mix-up and not merely that --resistor is missing.
    const CLI::Option* wrong = low ? o.capacitor : o.resistor;
    if (wrong->count() > 0)
        return {low ? "--capacitor goes with --highpass; a low-pass design takes --resistor"
                    : "--resistor goes with --lowpass; a high-pass design takes --capacitor"};
    Value equal;
    if (Check c = read_quantity(low ? o.resistor : o.capacitor, low ? Unit::ohm : Unit::farad, equal); c.failed())
        return c;
    request.asked.equal = equal.base;
    // Kept beside the value because write_design looks at the prefix when it checks for
    // implausible elements.
    request.equal_prefix = equal.prefix;
    if (Check c = read_choice(o, request.choice); c.failed()) return c;
    if (Check c = read_trials(o, request.trials); c.failed()) return c;
    if (Check c = read_opamp(o, request); c.failed()) return c;
    if (Check c = read_noise(o, request); c.failed()) return c;
    // The step response's points are its rows; the others' a decade.
    if (o.points->count() > 0 && request.format == Format::step)
        if (Check c = read_integer(o.points, 2, 1000000, request.step_points); c.failed()) return c;
    // One option with two ranges: --format=step takes from 2 to 1000000 points in all, the other
    // formats from 10 to 10000 a decade. So --points=5 is accepted for step and refused elsewhere.
    if (o.points->count() > 0 && request.format != Format::step)
        if (Check c = read_integer(o.points, 10, 10000, request.points_per_decade); c.failed()) return c;
    if (o.plot_range->count() > 0) {
        if (Check c = read_band(o.plot_range, request.plot_low_hz, request.plot_high_hz); c.failed()) return c;
        request.plot_range_given = true;
    }
    // Runs after the readers above because it compares the cutoff, the limits and the trials they
    // stored; it may also still change the format.
    if (Check c = check_together(o, request); c.failed()) return c;
    if (o.plot->count() > 0)
        if (Check c = read_plot(o.plot, request.plot); c.failed()) return c;
    // write_design puts out the plot alone when it goes to standard output, so a format asked for
    // by name would be dropped without a word. When none was named, the plot simply takes the
    // place of the default.
    if (request.format_given && console::names_standard_output(request.plot))
        return {"--format and --plot=" + request.plot + " both write to standard output; give one of them"};
    return {};
}

// An argument CLI11 did not take: an option it does not know, or a word.
std::string stray(const std::string& argument) {
    // A lone "-" counts as a word and not as an option.
    const bool option = argument.size() > 1 && argument[0] == '-';
    return in_quotes(argument) + (option ? " is not an option" : " is not expected: every value goes with its option");
}

// "-n 4": a value for a short option in an example.
std::string with_example(const std::string& short_name) {
    constexpr std::pair<char, const char*> examples[] = {{'n', " 4"}, {'f', " 1k"}, {'R', " 10k"}, {'C', " 10n"}};
    // Looks at the second character, so short_name must have at least two; mistyped passes the
    // first two of a longer word. A letter without an example comes back as it is.
    for (const auto& [name, example] : examples)
        if (short_name[1] == name) return short_name + example;
    return short_name;
}

// Why a word of one dash and more than one letter is no option, when CLI11
// would read it as something else: -format=json as -f with "ormat=json",
// -nR as -n with "R". Empty when it is a short option with its value joined
// (-n4, -f1k) or for CLI11 to refuse.
std::string mistyped(const Options& o, const std::string& word) {
    // For "-format=json" the sign is at 7, so six characters from the second on give "format".
    // Without a sign, npos - 1 is still larger than any word, and substr takes the rest.
    const std::string name = word.substr(1, word.find('=') - 1);
    if (name.size() > 1 && o.app.get_option_no_throw("--" + name) != nullptr)
        return in_quotes(word) + " is not an option; long options take two dashes: -" + word;
    const std::string first = word.substr(0, 2);
    const CLI::Option* option = o.app.get_option_no_throw(first);
    // An unknown first letter is no slip this can explain, so the word goes on to CLI11 and is
    // refused as a stray one.
    if (option == nullptr) return {};
    if (is_flag(option)) return in_quotes(word) + " is not an option; " + first + " takes no value";
    // One character that is no short option is enough to take the rest for a joined value: the 4
    // of -n4 is none, so it passes. In -nR the R is one, so the word looks like options run
    // together and is refused.
    for (std::size_t i = 2; i < word.size(); ++i)
        if (o.app.get_option_no_throw(std::string{'-', word[i]}) == nullptr) return {};
    return in_quotes(word) + " is not an option; " + first + " takes a value, as in " + with_example(first);
}

bool is_single_dash_word(const std::string& word) {
    // A dash followed by a digit is left alone, as it may be the value of the option before it:
    // "--temperature -40". Two characters such as "-n" are a plain short option.
    return word.size() > 2 && word[0] == '-' && word[1] != '-' && !(word[1] >= '0' && word[1] <= '9');
}

// The arguments as CLI11 is to read them, and what is refused before it reads
// them: the first word mistyped as an option, and the first word after "--".
// Nothing after "--" is an option, and the program takes no other words.
struct Words {
    std::vector<std::string> arguments;
    // Empty when there is none, as mistyped never explains a word with an empty text.
    std::string mistyped;
    // Optional, because the word after "--" may itself be empty and is still one too many.
    std::optional<std::string> after_end;
};

Words prepared(const std::vector<std::string>& arguments, Options& o) {
    Words p;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--") {
            // A "--" at the very end has nothing after it and is accepted; it is not passed on to
            // CLI11 either way.
            if (i + 1 < arguments.size()) p.after_end = arguments[i + 1];
            break;
        }
        const std::size_t equals = word.find('=');
        // Only flags are of interest. A valued option such as --order=4 goes on whole, for CLI11
        // to split at the sign.
        const CLI::Option* flag = word.starts_with("--") && equals != std::string::npos
                                      ? o.app.get_option_no_throw(word.substr(0, equals))
                                      : nullptr;
        if (flag != nullptr && is_flag(flag)) {
            // The value is kept for valueless and once, while the bare name still goes to CLI11,
            // so that count() sees the flag: --noise=1 becomes --noise and the stored "1".
            o.flag_values.emplace_back(flag, word.substr(equals + 1));
            p.arguments.push_back(word.substr(0, equals));
            continue;
        }
        if (is_single_dash_word(word)) {
            std::string why = mistyped(o, word);
            if (!why.empty()) {
                // The first slip is the one reported, but later ones are held back too, so that
                // CLI11 cannot read them as something else.
                if (p.mistyped.empty()) p.mistyped = std::move(why);
                continue;
            }
        }
        p.arguments.push_back(word);
    }
    return p;
}

// Help wins over anything else on the line; then what is wrong with the
// words themselves, then the version, then the design.
void read_options(const Options& o, const Words& p, Reading& reading) {
    // Asks given and not count(), so that --help=1 does not show the usage but is refused further
    // down.
    if (given(o, o.help)) {
        reading.request.action = Request::Action::help;
        return;
    }
    if (!p.mistyped.empty()) {
        reading.refusal = p.mistyped;
        return;
    }
    // These two are checked here because read_design does not look at them; the other flags are
    // checked there, where they are used.
    for (const CLI::Option* flag : {o.help, o.version})
        if (Check c = valueless(o, flag); c.failed()) {
            reading.refusal = c.refusal;
            return;
        }
    // Filled by CLI11 thanks to allow_extras. The first word is enough for the refusal.
    if (!o.app.remaining().empty()) {
        reading.refusal = stray(o.app.remaining().front());
        return;
    }
    if (p.after_end) {
        reading.refusal = in_quotes(*p.after_end) + " is not expected after '--': quelvane takes no operands";
        return;
    }
    // Comes after the checks of the words, so "--version extra" is refused, but before
    // read_design, so the values of other options beside it are not read.
    if (o.version->count() > 0) {
        reading.request.action = Request::Action::version;
        return;
    }
    // On success the refusal is empty, which is how command_line knows that the request can be
    // used.
    reading.refusal = read_design(o, reading.request).refusal;
}

}  // namespace

Reading read_command_line(const std::vector<std::string>& arguments) {
    Reading reading;
    try {
        // Built inside the try, so that an error CLI11 throws while the options are being added is
        // caught as well. What is returned holds strings and numbers of its own, so the Options
        // may go at the end of the block.
        Options o;
        const Words p = prepared(arguments, o);
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(p.arguments.rbegin(), p.arguments.rend());
        // parse takes its vector by reference and uses it up, so it gets a copy, and p stays whole
        // for read_options.
        o.app.parse(reversed);
        read_options(o, p, reading);
    } catch (const CLI::Error& e) {
        // What CLI11 itself refuses is passed on in its own words, so command_line prints it like
        // any other refusal.
        reading.refusal = e.what();
    }
    return reading;
}

}  // namespace quelvane
