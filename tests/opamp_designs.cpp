/*
 * Builds the designs that op-amp tests run over and measures them by means separate from the
 * program's own response. A SetDesign becomes a Design through exact(), and with() gives it an
 * op-amp. From there the design goes either to ngspice as a netlist, for decibels at each
 * section's output, or to the tests' circuit model, for its power gain and natural frequencies.
 * The poles of the ideal sections serve as the targets that farthest_pole looks for in the whole
 * circuit. Nothing is shared between calls.
 */
#include "opamp_designs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/analysis.h"
#include "circuit.h"
#include "filter_circuit.h"
#include "netlist.h"
#include "ngspice.h"

namespace test {

using namespace quelvane;

// The result is dereferenced at once, so the fields must be requirements that synthesized can
// meet.
Design SetDesign::exact() const { return *synthesized(Requirements{family, kind, order, cutoff_hz, equal}); }

std::string SetDesign::name() const {
    return "family " + std::to_string(table_row(family).value_or(-1)) + (kind == Kind::lowpass ? " low" : " high") +
           "-pass order " + std::to_string(order) + " at " + std::to_string(cutoff_hz) + " Hz with " +
           std::to_string(equal);
}

// Each family gets 9 orders times 9 pairs, 81 designs, or 27 on the diagonal. The index i picks
// the cutoff and j the part, so the diagonal still visits every value of both.
std::vector<SetDesign> acceptance_set(Kind kind, bool diagonal) {
    const float cutoffs[] = {470, 1000, 2200}, resistors[] = {4.7e3f, 10e3f, 33e3f},
                capacitors[] = {330e-12f, 1e-9f, 10e-9f};
    std::vector<SetDesign> set;
    for (Family family : families)
        for (int order = 2; order <= 10; ++order)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (!diagonal || i == j)
                        set.push_back({family, kind, order, cutoffs[i], kind == Kind::lowpass ? resistors[j] : capacitors[j]});
    return set;
}

double largest_gbw_hz(const Design& d) { return analysed(d, nullptr, {.sections = true}).largest_gbw_hz; }

// The design is taken by value, so the caller's own keeps its op-amp; the parts are not worked out
// again for the new one.
Design with(Design d, const OpAmp& opamp) {
    d.opamp = opamp;
    return d;
}

std::vector<std::vector<double>> ngspice_sections_db(const Design& d, double from_hz, double to_hz, int per_decade) {
    std::string vectors;
    // The last section's output is the node out, so the loop stops one short: three sections give
    // vdb(s1o) vdb(s2o) and then vdb(out).
    for (int k = 1; k < d.count; ++k) vectors += " vdb(s" + std::to_string(k) + "o)";
    char sweep[120];
    // 17 significant digits carry a double through text unchanged.
    std::snprintf(sweep, sizeof sweep, "ac dec %d %.17g %.17g\n", per_decade, from_hz, to_hz);
    const std::string control = sweep + std::string("wrdata @DATA@") + vectors + " vdb(out)";
    std::vector<std::vector<double>> rows = simulate_table(netlist_of(filter_of(d), control));
    // wrdata with wr_singlescale writes the scale once, then each vector.
    return rows;
}

double ngspice_apart_db(const Design& a, const Design& b, double from_hz, double to_hz, int per_decade) {
    const auto ra = ngspice_sections_db(a, from_hz, to_hz, per_decade), rb = ngspice_sections_db(b, from_hz, to_hz, per_decade);
    // Rows are paired by index, so sweeps of unequal length cannot be compared. Infinity makes a
    // caller's upper bound fail, where 0 would pass for perfect agreement.
    if (ra.empty() || ra.size() != rb.size()) return INFINITY;
    double most = 0;
    for (std::size_t i = 0; i < ra.size(); ++i) most = std::max(most, std::abs(ra[i].back() - rb[i].back()));
    return most;
}

double dense_power(const Design& d, double hz) {
    FilterCircuit f = filter_of(d);
    if (d.opamp.ideal()) f.opamp = {1e30, 1e30, 0, 0};
    const std::complex<long double> s(0, 2 * std::numbers::pi_v<long double> * hz);
    return static_cast<double>(std::norm(filter_gains(f, s).back()));
}

std::vector<std::complex<double>> exact_poles(const Design& exact) {
    std::vector<std::complex<double>> out;
    for (int k = 0; k < exact.count; ++k) {
        const Section& s = exact.sections[k];
        SectionCircuit c{s.kind == Kind::lowpass, s.order};
        // Only the first s.order entries are filled, with the computed values of the elements.
        for (int i = 0; i < s.order; ++i) c.series[i] = s.series[i].value, c.elements[i] = s.computed[i].value;
        for (const std::complex<double>& p : circuit_poles(c, 0)) out.push_back(p);
    }
    return out;
}

// The matching is greedy, in the order of wanted. Natural frequencies left over are ignored, so
// those a real op-amp adds do no harm. A wanted pole at -100 whose nearest is -101 counts as 0.01;
// wanted poles must not be zero, since their size is the divisor.
double farthest_pole(const Design& d, const std::vector<std::complex<double>>& wanted) {
    const std::vector<std::complex<long double>> all = filter_poles(filter_of(d));
    std::vector<bool> taken(all.size());
    double most = 0;
    for (const std::complex<double>& p : wanted) {
        std::size_t nearest = all.size();
        long double distance = INFINITY;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const long double apart = std::abs(all[i] - std::complex<long double>(p));
            if (!taken[i] && apart < distance) distance = apart, nearest = i;
        }
        // Nothing was left to take, as when the circuit has fewer natural frequencies than there
        // are wanted poles.
        if (nearest == all.size()) return INFINITY;
        taken[nearest] = true;
        most = std::max(most, static_cast<double>(distance / std::abs(std::complex<long double>(p))));
    }
    return most;
}

}  // namespace test
