// The output noise and each source's share, against ngspice's noise
// analysis of the tests' own netlist: each op-amp's e_n and i_n there are
// resistors' thermal noise, held apart by controlled sources.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/noise.h"
#include "netlist.h"
#include "ngspice.h"
#include "process.h"

namespace {

using namespace quelvane;

Design design_of(Family family, Kind kind, int order, const OpAmp& opamp, float fc = 1000) {
    Design d = *synthesized(Requirements{family, kind, order, fc, kind == Kind::lowpass ? 10e3f : 10e-9f});
    d.opamp = opamp;
    return d;
}

std::string name_of(const Design& d) {
    return "family " + std::to_string(table_row(d.family).value_or(-1)) + (d.kind == Kind::lowpass ? " low" : " high") + "-pass order " +
           std::to_string(d.order) + " GBW " + std::to_string(d.opamp.gbw_hz);
}

std::string lower(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string text_of(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// ngspice's names of the sources' devices, in noise_sources_of's order:
// each resistor by its reference, each op-amp's e_n and i_n by the
// resistors in its subcircuit that make them; and where each stands among
// the sources. Resistors only, or every source.
struct Devices {
    std::vector<std::string> names;
    std::vector<int> sources;
};

Devices devices_of(const NoiseSources& sources, bool opamps) {
    Devices d;
    for (int i = 0; i < sources.count; ++i) {
        const NoiseSource& s = sources.at[i];
        const std::string opamp = "r.xu" + std::to_string(s.section + 1);
        if (s.kind == NoiseKind::resistor) {
            d.names.push_back(lower(std::string(1, s.part.letter) + std::to_string(s.part.number)));
        } else if (!opamps) {
            continue;
        } else {
            d.names.push_back(opamp + (s.kind == NoiseKind::voltage        ? ".ren"
                                       : s.kind == NoiseKind::current_plus ? ".rinp"
                                                                           : ".rinn"));
        }
        d.sources.push_back(i);
    }
    return d;
}

// ngspice's vectors: the total, then each device's.
std::string vectors(const std::string& total, const std::string& prefix, const Devices& d) {
    std::string out = total;
    for (const std::string& name : d.names) out += " " + prefix + name;
    return out;
}

struct Case {
    Family family;
    Kind kind;
    int order;
    OpAmp opamp;
    NoiseModel noise;
};

std::vector<Case> cases() {
    const NoiseModel usual{10e-9, 1e-12, 27}, warm{4e-9, 2e-12, 85};
    const OpAmp ideal{}, fast{10e6, 100, 100, 5e-12}, slow{100e3, 100, 100, 5e-12}, bare{1e6, 100, 0, 0};
    std::vector<Case> out;
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (int order : {2, 3, 6, 9, 10})
            for (const OpAmp& opamp : {ideal, fast, slow})
                out.push_back({order % 3 == 0 ? Family::chebyshev_1_db : Family::butterworth, kind, order, opamp, usual});
    out.push_back({Family::bessel, Kind::lowpass, 5, bare, warm});
    out.push_back({Family::chebyshev_2_db, Kind::highpass, 7, slow, warm});
    return out;
}

TEST(Noise, TheTotalAndEachSourcesShareAsNgspiceHasThemAtEveryFrequency) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    double worst_total = 0, worst_share = 0;
    for (const Case& c : cases()) {
        const Design d = design_of(c.family, c.kind, c.order, c.opamp);
        const Circuit circuit = circuit_of(d);
        const Devices r = devices_of(noise_sources_of(circuit), true);
        const std::string control = "noise v(out) vin dec 10 " + std::to_string(d.cutoff_hz / 100) + " " +
                                    std::to_string(d.cutoff_hz * 100) + " 1\nsetplot noise1\nwrdata @DATA@ " +
                                    vectors("onoise_spectrum", "onoise_", r);
        const test::NetlistNoise noise{c.noise.voltage, c.noise.current, c.noise.celsius};
        const auto rows = test::simulate_table(test::netlist_of(test::filter_of(d), control, noise));
        ASSERT_EQ(rows.size(), 41u) << name_of(d);
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 2 + r.names.size()) << name_of(d);
            const NoiseDensity got = noise_at(circuit, c.noise, row[0]);
            const std::string what = name_of(d) + " at " + std::to_string(row[0]);
            worst_total = std::max(worst_total, std::abs(got.density / row[1] - 1));
            EXPECT_NEAR(got.density, row[1], 1e-4 * row[1]) << what;
            // An ideal op-amp's i_n into its output makes nothing: there
            // the figures are zero but for ngspice's rounding.
            for (std::size_t i = 0; i < r.names.size(); ++i) {
                const double share = std::sqrt(got.power[r.sources[i]]), spice = row[2 + i];
                if (spice > 1e-6 * row[1]) worst_share = std::max(worst_share, std::abs(share / spice - 1));
                EXPECT_NEAR(share, spice, 1e-4 * spice + 1e-9 * row[1]) << what << " " << r.names[i];
            }
        }
    }
    RecordProperty("worst_total", text_of(worst_total));
    RecordProperty("worst_share", text_of(worst_share));
}

// The rms over four decades against ngspice's integral of its own
// densities at 2,000 points a decade (at fewer its integral is coarse).
TEST(Noise, TheRmsAndEachResistorsShareAsNgspiceIntegratesThem) {
    REQUIRE_COMMAND("ngspice", "ngspice");
    double worst_total = 0, worst_share = 0;
    for (const Case& c : cases()) {
        if (c.order % 2 == 0 && c.order != 10) continue;
        const Design d = design_of(c.family, c.kind, c.order, c.opamp);
        const Circuit circuit = circuit_of(d);
        const Devices r = devices_of(noise_sources_of(circuit), false);
        const double low = d.cutoff_hz / 100, high = d.cutoff_hz * 100;
        const std::string control = "noise v(out) vin dec 2000 " + std::to_string(low) + " " + std::to_string(high) +
                                    " 1\nsetplot noise2\nwrdata @DATA@ " + vectors("onoise_total", "onoise_total_", r);
        const test::NetlistNoise noise{c.noise.voltage, c.noise.current, c.noise.celsius};
        const auto rows = test::simulate_table(test::netlist_of(test::filter_of(d), control, noise));
        ASSERT_EQ(rows.size(), 1u) << name_of(d);
        // The plot's scale first, then the vectors.
        ASSERT_EQ(rows[0].size(), 2 + r.names.size()) << name_of(d);
        const NoiseTotal got = noise_between(circuit, c.noise, low, high);
        worst_total = std::max(worst_total, std::abs(got.rms / rows[0][1] - 1));
        EXPECT_NEAR(got.rms, rows[0][1], 1e-3 * rows[0][1]) << name_of(d);
        for (std::size_t i = 0; i < r.names.size(); ++i) {
            const double share = std::sqrt(got.power[r.sources[i]]), spice = rows[0][2 + i];
            worst_share = std::max(worst_share, std::abs(share / spice - 1));
            EXPECT_NEAR(share, spice, 1e-3 * spice) << name_of(d) << " " << r.names[i];
        }
    }
    RecordProperty("worst_total", text_of(worst_total));
    RecordProperty("worst_share", text_of(worst_share));
}

// The rule at its points a decade against itself at 50 times as many,
// through the sharpest peak of the families (Q 29, and 31 with the slow
// op-amp), and at 200 a decade, the fewest it is meant for. A band that
// ends where the density does not fall off costs the rule digits there.
TEST(Noise, TheIntegralHoldsASharpPeak) {
    for (Kind kind : {Kind::lowpass, Kind::highpass})
        for (const OpAmp& opamp : {OpAmp{}, OpAmp{100e3, 100, 100, 5e-12}}) {
            const Design d = design_of(Family::chebyshev_2_db, kind, 10, opamp);
            const Circuit circuit = circuit_of(d);
            const NoiseModel model{10e-9, 1e-12, 27};
            const NoiseTotal fine = noise_between(circuit, model, 10, 100e3, 20000);
            const NoiseTotal usual = noise_between(circuit, model, 10, 100e3), fewest = noise_between(circuit, model, 10, 100e3, 200);
            EXPECT_NEAR(usual.rms, fine.rms, 1e-5 * fine.rms) << name_of(d);
            EXPECT_NEAR(fewest.rms, fine.rms, 1e-3 * fine.rms) << name_of(d);
            for (int i = 0; i < noise_sources_of(circuit).count; ++i) {
                EXPECT_NEAR(usual.power[i], fine.power[i], 1e-5 * fine.power[i]) << name_of(d) << " source " << i;
                EXPECT_NEAR(fewest.power[i], fine.power[i], 1e-3 * fine.power[i]) << name_of(d) << " source " << i;
            }
        }
}

}  // namespace
