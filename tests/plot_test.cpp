// The Bode plot: rendered by rsvg-convert as a person would see it, and the
// built curve read back from the picture's pixels; and the file written
// whole or not at all.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "poles.h"
#include "process.h"
#include "scratch.h"

namespace {

using namespace test;
namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Picture read_png(const fs::path& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGBA;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) p.width = p.height = 0;
    return p;
}

// The plot's scales, from its grid lines: each carries the value it marks.
struct Scale {
    double offset = 0, slope = 0;
    double operator()(double value) const { return offset + slope * value; }
};

Scale fitted(const std::string& svg, const std::string& attribute, const std::string& coordinate, bool logarithmic) {
    const std::regex line("<line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"[-0-9.]+\" y2=\"[-0-9.]+\"[^>]*" + attribute +
                          "=\"([-+0-9.e]+)\"");
    std::vector<std::pair<double, double>> marks;  // value, pixel
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it) {
        const double value = std::stod((*it)[3]);
        marks.push_back({logarithmic ? std::log10(value) : value, std::stod((*it)[coordinate == "x" ? 1 : 2])});
    }
    Scale s;
    if (marks.size() < 2) return s;
    s.slope = (marks.back().second - marks.front().second) / (marks.back().first - marks.front().first);
    s.offset = marks.front().second - s.slope * marks.front().first;
    return s;
}

struct Row {
    double hz, db, seconds;
};

std::vector<Row> rows_of(const std::string& csv) {
    std::vector<Row> rows;
    for (const std::vector<double>& v : csv_rows(csv)) rows.push_back({v[0], v[1], v[3]});
    return rows;
}

// The built curve's colour, or nearly (its edges blend with what is below).
bool is_curve(const unsigned char* pixel) {
    return std::abs(pixel[0] - 0x1f) < 40 && std::abs(pixel[1] - 0x5f) < 40 && std::abs(pixel[2] - 0xbf) < 40;
}

bool curve_near(const Picture& p, double x, double y) {
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = cx + dx, py = cy + dy;
            if (px >= 0 && py >= 0 && px < p.width && py < p.height && is_curve(p.at(px, py))) return true;
        }
    return false;
}

TEST(Plot, TheRenderedCurvesStandAtTheResponsesValues) {
    REQUIRE_COMMAND("rsvg-convert", "librsvg2-bin");
    const Arguments designs[] = {
        {"--chebyshev=2", "--lowpass", "-n", "5", "-f", "10k", "-R", "10k", "--series=E24"},
        {"--bessel", "--highpass", "-n", "4", "-f", "330", "-C", "47n"},
        {"--butterworth", "--lowpass", "-n", "8", "-f", "1.5k", "-R", "4k7", "--series=E6"},
    };
    for (const Arguments& d : designs) {
        Scratch scratch;
        const fs::path svg_file = scratch.folder / "bode.svg", png_file = scratch.folder / "bode.png";
        Arguments a = d;
        a.push_back("--format=response");
        a.push_back("--plot=" + svg_file.string());
        const Finished f = run_command(a);
        ASSERT_EQ(f.status, 0) << d[0];
        const std::string svg = read_file(svg_file);
        ASSERT_EQ(std::system(("rsvg-convert " + svg_file.string() + " -o " + png_file.string()).c_str()), 0) << d[0];
        const Picture picture = read_png(png_file);
        ASSERT_EQ(picture.width, 800) << d[0];
        ASSERT_EQ(picture.height, 640) << d[0];
        const Scale x = fitted(svg, "data-hz", "x", true), y_db = fitted(svg, "data-db", "y", false),
                    y_s = fitted(svg, "data-s", "y", false);
        ASSERT_NE(x.slope, 0) << d[0];
        int looked = 0, missed = 0;
        std::string first_miss;
        for (const Row& r : rows_of(f.output)) {
            const double px = x(std::log10(r.hz));
            // Where the magnitude is inside its panel (the grid spans it).
            const double top = y_db(0) - 40, bottom = y_db(-80);
            const double py = y_db(r.db);
            if (py > top && py < bottom) {
                ++looked;
                if (!curve_near(picture, px, py) && missed++ == 0) first_miss = "magnitude at " + std::to_string(r.hz) + " Hz";
            }
            ++looked;
            if (!curve_near(picture, px, y_s(r.seconds)) && missed++ == 0)
                first_miss = "group delay at " + std::to_string(r.hz) + " Hz";
        }
        EXPECT_GT(looked, 250) << d[0];
        EXPECT_EQ(missed, 0) << d[0] << ": " << missed << " of " << looked << " points off the curve, first the "
                             << first_miss;
        // The legend names the design, and the cutoff is marked.
        EXPECT_NE(svg.find(d[0] == "--bessel" ? "Bessel high-pass, order 4, cutoff 330.0 Hz" : "low-pass, order"),
                  std::string::npos);
        EXPECT_NE(svg.find("data-cutoff"), std::string::npos);
    }
}

// With noise asked for, its density in a third panel on a logarithmic
// scale, where the response's column puts it.
TEST(Plot, TheNoiseDensityStandsInAPanelOfItsOwn) {
    REQUIRE_COMMAND("rsvg-convert", "librsvg2-bin");
    Scratch scratch;
    const fs::path svg_file = scratch.folder / "bode.svg", png_file = scratch.folder / "bode.png";
    const Finished f = run_command({"--chebyshev=1", "--lowpass", "-n", "6", "-f", "10k", "-R", "10k", "--opamp-noise=4n",
                                    "--opamp-gbw=10M", "--format=response", "--plot=" + svg_file.string()});
    ASSERT_EQ(f.status, 0) << described(f);
    const std::string svg = read_file(svg_file);
    ASSERT_EQ(std::system(("rsvg-convert " + svg_file.string() + " -o " + png_file.string()).c_str()), 0);
    const Picture picture = read_png(png_file);
    ASSERT_EQ(picture.height, 840);
    const Scale x = fitted(svg, "data-hz", "x", true), y = fitted(svg, "data-noise", "y", true);
    ASSERT_NE(y.slope, 0);
    int missed = 0, looked = 0;
    for (const std::vector<double>& row : csv_rows(f.output)) {
        ++looked;
        if (!curve_near(picture, x(std::log10(row[0])), y(std::log10(row.back())))) ++missed;
    }
    EXPECT_GT(looked, 250);
    EXPECT_EQ(missed, 0) << missed << " of " << looked;
    // Without noise, no such panel.
    EXPECT_EQ(run_command({"--chebyshev=1", "--lowpass", "-n", "6", "-f", "10k", "-R", "10k", "--plot=-"}).output.find("data-noise"),
              std::string::npos);
}

// The built curve's colour at a quarter over white, as the builds' band is.
bool is_band(const unsigned char* pixel) {
    const int expected[3] = {255 - (255 - 0x1f) / 4, 255 - (255 - 0x5f) / 4, 255 - (255 - 0xbf) / 4};
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - expected[c]) > 12) return false;
    return true;
}

// A plot rendered, with its frequency and magnitude scales.
struct Rendered {
    Picture picture;
    Scale x, y_db;
};

Rendered rendered(Arguments arguments, std::string* output = nullptr) {
    Scratch scratch;
    const fs::path svg_file = scratch.folder / "bode.svg", png_file = scratch.folder / "bode.png";
    arguments.push_back("--plot=" + svg_file.string());
    const Finished f = run_command(arguments);
    EXPECT_EQ(f.status, 0) << described(f);
    if (output != nullptr) *output = f.output;
    const std::string svg = read_file(svg_file);
    EXPECT_EQ(std::system(("rsvg-convert " + svg_file.string() + " -o " + png_file.string()).c_str()), 0);
    return {read_png(png_file), fitted(svg, "data-hz", "x", true), fitted(svg, "data-db", "y", false)};
}

// The random builds' band, rendered: between the 5th and 95th percentile of
// the builds, as the response gives them, the picture has the band's
// colour, where the same plot without trials has none.
TEST(Plot, TheBuildsBandIsShadedWhereTheyLie) {
    REQUIRE_COMMAND("rsvg-convert", "librsvg2-bin");
    const Arguments design = {"--chebyshev=1", "--lowpass", "-n", "5", "-f", "1k", "-R", "10k", "--format=response"};
    Arguments with_trials = design;
    with_trials.insert(with_trials.end(), {"--trials=400", "--capacitor-tolerance=20%"});
    std::string csv;
    const Rendered band = rendered(with_trials, &csv), plain = rendered(design);
    ASSERT_EQ(band.picture.width, 800);
    ASSERT_EQ(plain.picture.width, 800);
    int looked = 0, shaded = 0, shaded_without = 0;
    for (const std::vector<double>& v : csv_rows(csv)) {
        const double curve = band.y_db(v[1]), low = band.y_db(v[4]), high = band.y_db(v[6]);
        // In the pass band, where the curve is flat (past it the curve is
        // steep, and the cutoff's line stands at 1 kHz), halfway between the
        // band's lower edge and the curve, well off both.
        const double y = (low + std::max(curve, high)) / 2;
        if (v[0] > 980 || low - y < 3 || y - curve < 3) continue;
        const int px = static_cast<int>(std::lround(band.x(std::log10(v[0])))), py = static_cast<int>(std::lround(y));
        ++looked;
        shaded += is_band(band.picture.at(px, py)) ? 1 : 0;
        shaded_without += is_band(plain.picture.at(px, py)) ? 1 : 0;
    }
    ASSERT_GT(looked, 5);
    EXPECT_GT(shaded, looked * 9 / 10) << shaded << " of " << looked;
    EXPECT_EQ(shaded_without, 0);
}

bool is_limit(const unsigned char* pixel) {
    const int expected[3] = {255 - (255 - 0xc0) * 15 / 100, 255 - (255 - 0x39) * 15 / 100, 255 - (255 - 0x2b) * 15 / 100};
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - expected[c]) > 12) return false;
    return true;
}

// The limits given are shaded where the response must not go: below the
// pass band's most attenuation up to its edge, above the stop band's least
// beyond its edge; over the frequencies asked, the response's too.
TEST(Plot, TheLimitsAreShadedOverTheRangeAsked) {
    REQUIRE_COMMAND("rsvg-convert", "librsvg2-bin");
    for (const bool lowpass : {true, false}) {
        const Arguments a = {"--butterworth", lowpass ? "--lowpass" : "--highpass", lowpass ? "-R" : "-C", lowpass ? "10k" : "10n",
                             lowpass ? "--passband=1k:1" : "--passband=3k:1", lowpass ? "--stopband=3k:40" : "--stopband=1k:40",
                             "--plot-range=100:30k", "--format=response"};
        std::string csv;
        const Rendered r = rendered(a, &csv);
        const std::vector<std::vector<double>> rows = csv_rows(csv);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front()[0], 100);
        EXPECT_EQ(rows.back()[0], 30000);
        EXPECT_NEAR(rows[1][0] / rows[0][0], std::pow(10, 1.0 / 50), 1e-7);
        // The grid's decades where the range puts them: 100 Hz at the left.
        EXPECT_NEAR(r.x(2), 80, 0.5);
        struct Probe {
            double hz, db;
            bool shaded;
        };
        // Off the grid's lines and the curve.
        const double pass = lowpass ? 450 : 6500, stop = lowpass ? 6500 : 450, other = lowpass ? 150 : 25000;
        const Probe probes[] = {{pass, -25, true}, {pass, -55, true}, {stop, -25, true}, {stop, -55, false},
                                {other, -25, true}, {lowpass ? 2200.0 : 1400.0, -0.5, false}};
        for (const Probe& p : probes) {
            const int px = static_cast<int>(std::lround(r.x(std::log10(p.hz)))), py = static_cast<int>(std::lround(r.y_db(p.db)));
            EXPECT_EQ(is_limit(r.picture.at(px, py)), p.shaded) << (lowpass ? "low-pass " : "high-pass ") << p.hz << " Hz, " << p.db << " dB";
        }
    }
}

// The built curve's points as the SVG draws them, in pixels.
std::vector<std::pair<double, double>> curve_points(const std::string& svg, const std::string& panel) {
    std::smatch m;
    const std::regex curve("<polyline clip-path=\"url\\(#" + panel + "\\)\"[^>]*stroke=\"#1f5fbf\"[^>]*points=\"([^\"]*)\"");
    std::vector<std::pair<double, double>> points;
    if (!std::regex_search(svg, m, curve)) return points;
    std::istringstream text(m[1]);
    for (std::string point; text >> point;) {
        const size_t comma = point.find(',');
        points.push_back({std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1))});
    }
    return points;
}

// The family's greatest group delay, in seconds, from its poles: a fine
// sweep, then golden sections around its best point.
double family_delay_peak(int family, bool lowpass, int order, double cutoff_hz) {
    const Poles poles = reference_poles(family, order);
    const auto delay = [&](double log_hz) {
        const double w = std::exp(log_hz) / cutoff_hz;
        double seconds = 0;
        for (Complex p : poles) {
            const Complex q = lowpass ? p : 1.0 / p;
            seconds += -q.real() / std::norm(Complex(0, w) - q);
        }
        return seconds / (2 * std::numbers::pi * cutoff_hz);
    };
    const double low = std::log(cutoff_hz / 100), step = std::log(10.0) / 2000;
    double best = low;
    for (double x = low; x <= low + 4 * std::log(10.0); x += step)
        if (delay(x) > delay(best)) best = x;
    double a = best - step, b = best + step;
    for (int i = 0; i < 100; ++i) {
        const double c = a + (b - a) * 0.382, d = a + (b - a) * 0.618;
        if (delay(c) > delay(d)) {
            b = d;
        } else {
            a = c;
        }
    }
    return delay((a + b) / 2);
}

TEST(Plot, TheDelayDrawnPeaksWhereTheFilterDoes) {
    struct Case {
        int family;
        bool lowpass;
        int order;
        const char* points;
    };
    // Every design at the coarsest sweep, and the default and an odd one.
    std::vector<Case> cases = {{5, true, 10, "50"}, {2, false, 9, "50"}, {0, true, 6, "23"}};
    for (int family = 0; family < 6; ++family)
        for (bool lowpass : {true, false})
            for (int order = 2; order <= 10; ++order) cases.push_back({family, lowpass, order, "10"});
    for (const Case& c : cases) {
        const std::string what = std::string(family_option(c.family)) + (c.lowpass ? " low" : " high") + "-pass order " +
                                 std::to_string(c.order) + ", " + c.points + " points a decade";
        Scratch scratch;
        const fs::path file = scratch.folder / "peak.svg";
        const Finished f = run_command({family_option(c.family), c.lowpass ? "--lowpass" : "--highpass", "-n",
                                        std::to_string(c.order), "-f", "1k", c.lowpass ? "-R" : "-C", c.lowpass ? "10k" : "10n",
                                        "--format=json", std::string("--points=") + c.points, "--plot=" + file.string()});
        ASSERT_EQ(f.status, 0) << what << ": " << f.error;
        const std::string svg = read_file(file);
        const Scale y_s = fitted(svg, "data-s", "y", false);
        const std::vector<std::pair<double, double>> points = curve_points(svg, "delay");
        ASSERT_GT(points.size(), 40u) << what;
        double highest = points.front().second;
        for (const auto& [x, y] : points) highest = std::min(highest, y);
        const double drawn = (highest - y_s.offset) / y_s.slope;
        EXPECT_NEAR(drawn / family_delay_peak(c.family, c.lowpass, c.order, 1000), 1, 0.01) << what;
        // From left to right, as a curve is drawn.
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](auto a, auto b) { return a.first < b.first; })) << what;
    }
}

TEST(Plot, NoPlotOfADesignBeyondSinglePrecision) {
    Scratch scratch;
    const fs::path svg = scratch.folder / "far.svg";
    const Finished f = run_command({"--chebyshev=2", "--lowpass", "-n", "10", "-f", "1e-30", "-R", "1e-30", "--plot=" + svg.string()});
    EXPECT_EQ(f.status, 2);
    EXPECT_TRUE(scratch.files().empty());
}

TEST(Plot, TheFileIsWrittenWholeOrNotAtAll) {
    const Arguments design = {"--butterworth", "--lowpass", "-n", "4", "-f", "1k", "-R", "10k", "--format=json"};
    Scratch scratch;
    // A new file, with the permissions a new file gets.
    const fs::path target = scratch.folder / "bode.svg";
    Arguments a = design;
    a.push_back("--plot=" + target.string());
    const mode_t mask = umask(022);
    Finished f = run_command(a);
    umask(mask);
    EXPECT_EQ(f.status, 0);
    EXPECT_TRUE(read_file(target).starts_with("<?xml")) << read_file(target).substr(0, 40);
    EXPECT_TRUE(read_file(target).ends_with("</svg>\n"));
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"bode.svg"});
    // An old file is replaced.
    std::ofstream(target) << "old";
    f = run_command(a);
    EXPECT_EQ(f.status, 0);
    EXPECT_TRUE(read_file(target).starts_with("<?xml"));
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"bode.svg"});
    // An old file keeps its permissions, and a link stays a link to it.
    chmod(target.c_str(), 0640);
    fs::create_symlink("bode.svg", scratch.folder / "link.svg");
    Arguments through_link = design;
    through_link.push_back("--plot=" + (scratch.folder / "link.svg").string());
    std::ofstream(target) << "old";
    EXPECT_EQ(run_command(through_link).status, 0);
    EXPECT_TRUE(fs::is_symlink(scratch.folder / "link.svg"));
    EXPECT_TRUE(read_file(target).starts_with("<?xml"));
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    fs::remove(scratch.folder / "link.svg");
    // A write that fails part-way (the file may grow no larger than a few
    // bytes): the old file stays as it was.
    std::ofstream(target) << "old";
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit small{100, saved.rlim_max};
        const auto old_handler = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        f = run_command(a);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
    }
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.output, "");
    EXPECT_TRUE(f.error.starts_with("quelvane: cannot write the plot to '" + target.string() + "': ")) << f.error;
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(scratch.files(), std::vector<std::string>{"bode.svg"});
    // A name that cannot be a file: nothing is written, nothing left behind.
    for (const fs::path& bad : {scratch.folder / "missing" / "bode.svg", scratch.folder / "a-folder"}) {
        fs::create_directory(scratch.folder / "a-folder");
        Arguments b = design;
        b.push_back("--plot=" + bad.string());
        f = run_command(b);
        EXPECT_EQ(f.status, 1) << bad;
        EXPECT_EQ(f.output, "") << bad;
        EXPECT_TRUE(f.error.starts_with("quelvane: cannot write the plot to '" + bad.string() + "': ")) << f.error;
        EXPECT_EQ(std::count(f.error.begin(), f.error.end(), '\n'), 1) << f.error;
        std::vector<std::string> files = scratch.files();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"a-folder", "bode.svg"})) << bad;
    }
}

}  // namespace
