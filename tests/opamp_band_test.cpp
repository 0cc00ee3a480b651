// The band of builds with a real op-amp: the same bits as each build's own
// magnitude_db_at and group_delay_at, and those the whole circuit's
// response (analysis/circuit.h) on the same build.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "builds.h"
#include "tolerances/band.h"
#include "tolerances/draw.h"
#include "tolerances/measure.h"

namespace {

using namespace quelvane;

// Equality of bit patterns is stricter than ==: it tells 0 from -0, and it lets a NaN match a NaN
// with the same bits.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

bool same(const Percentiles& a, const Percentiles& b) {
    return bits(a.p5) == bits(b.p5) && bits(a.p50) == bits(b.p50) && bits(a.p95) == bits(b.p95);
}

struct Case {
    int family;
    Kind kind;
    int order;
    double gbw_hz, rout, cin;
    long trials;
};

// Between them the cases have both kinds, odd and even orders, and Rout and Cin each at zero and
// above it.
constexpr Case cases[] = {
    {0, Kind::lowpass, 5, 1e6, 0, 8e-12, 301},   {2, Kind::highpass, 7, 300e3, 0, 0, 200},
    {4, Kind::lowpass, 4, 200e3, 150, 8e-12, 250}, {1, Kind::highpass, 6, 2e6, 75, 8e-12, 180},
    {5, Kind::lowpass, 9, 1e6, 1000, 0, 120},
};

// The 1000 Hz cutoff is repeated in the sweeps of both tests, so a change here has to be made
// there too.
Design built_of(const Case& c) {
    Design d = test::exact_design(c.family, c.kind, c.order, 1000, c.kind == Kind::lowpass ? 10e3 : 4.7e-9);
    d.opamp = {c.gbw_hz, 100, c.rout, c.cin};
    return d;
}

// The seed is fixed, so that a trial's number names the same build in every call; fields not set
// here keep the defaults of Trials.
Trials trials_of(const Case& c) {
    Trials t;
    t.count = c.trials;
    t.seed = 23;
    t.resistor_tolerance = 0.02;
    return t;
}

std::string name_of(const Case& c) {
    return "family " + std::to_string(c.family) + " order " + std::to_string(c.order) +
           (c.kind == Kind::lowpass ? " low-pass" : " high-pass") + " Rout " + std::to_string(c.rout);
}

// The builds kept, one frequency a thread at a time, and drawn again.
TEST(OpAmpBand, IsEachBuildsOwnResponseToTheBit) {
    for (const Case& c : cases) {
        const Design built = built_of(c);
        const Trials trials = trials_of(c);
        const std::vector<double> hz = sweep_of(1000, 8);
        std::vector<Build> builds;
        // The expected figures come from builds drawn singly by trial number. The band can match
        // them to the bit only if it draws this same set from the same seed.
        for (long i = 0; i < trials.count; ++i) builds.push_back(build_of(drawn(built, trials, static_cast<std::size_t>(i))));
        std::vector<Percentiles> db, delay;
        // A percentile is taken over the builds at one frequency, so the lists are started afresh
        // for each; db[k] and delay[k] belong to hz[k].
        for (const double f : hz) {
            std::vector<double> at, delays;
            for (const Build& b : builds) {
                at.push_back(magnitude_db_at(b, f));
                delays.push_back(group_delay_at(b, f));
            }
            db.push_back(percentiles_of(at));
            delay.push_back(percentiles_of(delays));
        }
        // Grows with the case: 301 trials give 1505, 120 give 600.
        const std::size_t few = static_cast<std::size_t>(5 * c.trials);
        // One set of expected values serves all three rooms: how much is kept or shared out may
        // change the work, but not a bit of the result.
        for (const BandRoom room : {BandRoom{}, BandRoom{BandRoom{}.kept, 1, 0}, BandRoom{0, 0, few}}) {
            const Band band = band_within(built, trials, hz, true, {}, room);
            for (std::size_t k = 0; k < hz.size(); ++k) {
                const std::string what = name_of(c) + " at " + std::to_string(hz[k]) + (room.kept == 0 ? ", drawn again" : "");
                EXPECT_TRUE(same(band.magnitude_db[k], db[k])) << what << ": " << band.magnitude_db[k].p50 << " " << db[k].p50;
                EXPECT_TRUE(same(band.group_delay_s[k], delay[k])) << what;
            }
        }
    }
}

TEST(OpAmpBand, EachBuildsResponseIsTheWholeCircuits) {
    for (const Case& c : cases) {
        const Design built = built_of(c);
        const Trials trials = trials_of(c);
        // Three drawn builds a case are enough here, as each is compared by itself and not through
        // percentiles.
        for (std::size_t i = 0; i < 3; ++i) {
            const Design d = drawn(built, trials, i);
            const Build b = build_of(d);
            const Circuit circuit = circuit_of(d);
            for (const double f : sweep_of(1000, 20)) {
                const Response want = response_at(circuit, f, false);
                const std::string what = name_of(c) + " build " + std::to_string(i) + " at " + std::to_string(f);
                // The 1 added keeps the allowance from vanishing where the response is near 0 dB;
                // at -80 dB it comes to 8.1e-9 dB. The delay's allowance below is purely relative.
                EXPECT_NEAR(magnitude_db_at(b, f), want.magnitude_db, 1e-10 * (1 + std::abs(want.magnitude_db))) << what;
                EXPECT_NEAR(group_delay_at(b, f), want.group_delay_s, 1e-9 * std::abs(want.group_delay_s)) << what;
            }
        }
    }
}

}  // namespace
