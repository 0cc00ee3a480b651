#include "report/plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "numeric/elementary.h"
#include "report/names.h"
#include "report/quantity.h"

namespace quelvane {

namespace {

// The picture's geometry, in pixels.
constexpr double width = 800, plain_height = 640;
constexpr double left = 80, right = 770;
// Where the legend's items must end.
constexpr double width_limit = 790;
constexpr double magnitude_top = 90, magnitude_bottom = 390;
constexpr double delay_top = 440, delay_bottom = 590;
// With noise, its density in a third panel, the picture as much taller.
constexpr double noise_top = 640, noise_bottom = 790, noise_height = 840;
// The step response, in the time, a panel below the others with its own
// axis; the picture as much taller again.
constexpr double step_gap = 70, step_panel = 150, step_margin = 50;

constexpr std::string_view built_color = "#1f5fbf", ideal_color = "#e07b1a";
// Where the response must not go.
constexpr std::string_view limit_color = "#c0392b";
constexpr std::string_view decade_stroke = R"(stroke="#bbbbbb")";
constexpr std::string_view between_stroke = R"(stroke="#d8d8d8" stroke-width="0.5")";
constexpr std::string_view font = R"(font-family="DejaVu Sans, Helvetica, Arial, sans-serif")";

// At most two decimals, as coordinates need, appended to out.
void append_number(std::string& out, double value) {
    // Far outside the picture a curve is clipped anyway.
    value = std::clamp(value, -1e6, 1e6);
    long long hundredths = static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
    char text[32];
    char* end = text;
    if (hundredths < 0) {
        *end++ = '-';
        hundredths = -hundredths;
    }
    end = std::to_chars(end, text + sizeof text, hundredths / 100).ptr;
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        *end++ = '.';
        *end++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *end++ = static_cast<char>('0' + fraction % 10);
    }
    out.append(text, end);
}

std::string number(double value) {
    std::string text;
    append_number(text, value);
    return text;
}

// The shortest digits that read back as the same double.
std::string exact(double value) {
    char digits[32];
    return {digits, std::to_chars(digits, digits + sizeof digits, value).ptr};
}

// A round value with an SI prefix and unit, for an axis: 10 kHz, 200 µs.
std::string axis_label(double value, std::u32string_view unit) {
    std::string text = utf8_of(quantity(value, unit).view());
    // 10.00 kHz: a round value needs no decimals.
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t end = text.find(' ', point);
        std::size_t last = end;
        while (last > point + 1 && text[last - 1] == '0') --last;
        if (last == point + 1) last = point;
        text.erase(last, end - last);
    }
    return text;
}

struct Axes {
    double low_hz, high_hz;
    double top_db, bottom_db, db_step;
    double top_s, s_step;
    bool noise = false;
    double top_noise = 1, bottom_noise = 1e-3;  // decades of V per root hertz

    double frequency_bottom() const { return noise ? noise_bottom : delay_bottom; }
    double y_noise(double v) const {
        return noise_top + (noise_bottom - noise_top) * math::log10(top_noise / v) / math::log10(top_noise / bottom_noise);
    }

    double x(double hz) const { return left + (right - left) * math::log10(hz / low_hz) / math::log10(high_hz / low_hz); }
    double y_db(double db) const { return magnitude_top + (magnitude_bottom - magnitude_top) * (top_db - db) / (top_db - bottom_db); }
    double y_s(double s) const { return delay_top + (delay_bottom - delay_top) * (top_s - s) / top_s; }
};

// 1, 2 or 5 times a power of ten, at least value; 1 for a value that is not
// positive and finite, where no power of ten would do.
double nice_step(double value) {
    if (!(value > 0) || !std::isfinite(value)) return 1;
    double power = 1;
    while (power > value) power /= 10;
    while (power * 10 <= value) power *= 10;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= value) return m * power;
    return 10 * power;
}

// Whole decades about the density, four at the least.
void noise_axis(Axes& a, const std::vector<double>& density) {
    double most = 0, least = 1e300;
    for (double v : density)
        if (v > 0) most = std::max(most, v), least = std::min(least, v);
    if (!(most > 0)) return;
    a.noise = true;
    a.top_noise = math::pow(10.0, std::ceil(math::log10(most)));
    a.bottom_noise = math::pow(10.0, std::min(std::floor(math::log10(least)), math::log10(a.top_noise) - 4));
}

Axes axes_for(const Curves& curves) {
    Axes a{};
    a.low_hz = curves.points.front().hz;
    a.high_hz = curves.points.back().hz;
    double highest = -1e300, lowest = 1e300, longest = 0;
    for (const std::vector<Response>* responses : {&curves.built, &curves.ideal})
        for (const Response& r : *responses) {
            highest = std::max(highest, r.magnitude_db);
            lowest = std::min(lowest, r.magnitude_db);
            longest = std::max(longest, r.group_delay_s);
        }
    // A little room above the pass band; below, at most 100 dB of the stop band.
    a.top_db = 5 * std::ceil((highest + 1) / 5);
    a.bottom_db = std::max(10 * std::floor(lowest / 10), 10 * std::floor((a.top_db - 85) / 10));
    a.db_step = a.top_db - a.bottom_db > 60 ? 20 : 10;
    a.s_step = nice_step(longest * 1.1 / 4);
    a.top_s = a.s_step * std::ceil(longest * 1.1 / a.s_step);
    return a;
}

// Appends each part in turn: text as it is, a number as a coordinate. The
// picture has hundreds of elements; built in place, none of them needs a
// string of its own.
void put(std::string& out, std::string_view text) { out += text; }
void put(std::string& out, double value) { append_number(out, value); }

template <typename... Parts>
void append(std::string& out, const Parts&... parts) {
    (put(out, parts), ...);
}

void add_line(std::string& svg, double x1, double y1, double x2, double y2, std::string_view attributes,
              std::string_view more = {}) {
    append(svg, "<line x1=\"", x1, "\" y1=\"", y1, "\" x2=\"", x2, "\" y2=\"", y2, "\" ", attributes, more, "/>\n");
}

void add_text(std::string& svg, double x, double y, std::string_view anchor, std::string_view text, int size = 12,
              bool bold = false) {
    append(svg, "<text x=\"", x, "\" y=\"", y, "\" text-anchor=\"", anchor, "\" ", font, " font-size=\"",
           static_cast<double>(size), "\"", bold ? " font-weight=\"bold\"" : "", " fill=\"#333\">", text, "</text>\n");
}

// Decade lines through both panels, lighter ones between, labels below.
void add_frequency_grid(std::string& svg, const Axes& a) {
    double decade = 1;
    while (decade > a.low_hz) decade /= 10;
    while (decade * 10 <= a.low_hz) decade *= 10;
    for (; decade <= a.high_hz * 1.0001; decade *= 10) {
        for (int m = 1; m <= 9; ++m) {
            const double hz = decade * m;
            if (hz < a.low_hz * 0.9999 || hz > a.high_hz * 1.0001) continue;
            const double x = a.x(hz);
            const std::string_view stroke = m == 1 ? decade_stroke : between_stroke;
            add_line(svg, x, magnitude_top, x, magnitude_bottom, stroke, m == 1 ? " data-hz=\"" + exact(hz) + "\"" : "");
            add_line(svg, x, delay_top, x, delay_bottom, stroke);
            if (a.noise) add_line(svg, x, noise_top, x, noise_bottom, stroke);
            if (m == 1) add_text(svg, x, a.frequency_bottom() + 18, "middle", axis_label(hz, U"Hz"));
        }
    }
}

void add_level_grids(std::string& svg, const Axes& a) {
    // Lines at whole steps; the top of the panel may lie between them.
    for (double db = a.db_step * std::floor(a.top_db / a.db_step); db >= a.bottom_db - 1e-9; db -= a.db_step) {
        const double y = a.y_db(db);
        add_line(svg, left, y, right, y, decade_stroke, " data-db=\"" + exact(db) + "\"");
        add_text(svg, left - 8, y + 4, "end", number(db));
    }
    for (double s = 0; s <= a.top_s * 1.0001; s += a.s_step) {
        const double y = a.y_s(s);
        add_line(svg, left, y, right, y, decade_stroke, " data-s=\"" + exact(s) + "\"");
        add_text(svg, left - 8, y + 4, "end", s == 0 ? "0" : axis_label(s, U"s"));
    }
    if (!a.noise) return;
    for (double v = a.top_noise; v >= a.bottom_noise * 0.999; v /= 10) {
        const double y = a.y_noise(v);
        add_line(svg, left, y, right, y, decade_stroke, " data-noise=\"" + exact(v) + "\"");
        add_text(svg, left - 8, y + 4, "end", axis_label(v, U"V"));
    }
}

// Each point at its place on the logarithmic axis.
double x_of(const Curves& curves, std::size_t i) { return left + (right - left) * curves.points[i].step / curves.steps; }

// The output noise density, a point at each of the curves' points.
void add_noise_curve(std::string& svg, const Curves& curves, const std::vector<double>& density, const Axes& a) {
    svg += "<polyline clip-path=\"url(#noise)\" fill=\"none\" stroke=\"";
    svg += built_color;
    svg += "\" stroke-width=\"2\" stroke-linejoin=\"round\" data-curve=\"noise\" points=\"";
    for (std::size_t i = 0; i < curves.points.size(); ++i) {
        if (i > 0) svg += ' ';
        append_number(svg, x_of(curves, i));
        svg += ',';
        append_number(svg, a.y_noise(std::max(density[i], a.bottom_noise / 10)));
    }
    svg += "\"/>\n";
}


void append_points(std::string& svg, const Curves& curves, bool ideal, const Axes& a, bool magnitude) {
    const std::vector<Response>& responses = ideal ? curves.ideal : curves.built;
    for (std::size_t i = 0; i < curves.points.size(); ++i) {
        if (i > 0) svg += ' ';
        append_number(svg, x_of(curves, i));
        svg += ',';
        const Response& r = responses[i];
        append_number(svg, magnitude ? a.y_db(r.magnitude_db) : a.y_s(r.group_delay_s));
    }
}

void add_curve(std::string& svg, const Curves& curves, bool ideal, const Axes& a, bool magnitude) {
    svg += "<polyline clip-path=\"url(#";
    svg += magnitude ? "magnitude" : "delay";
    svg += ")\" fill=\"none\" stroke=\"";
    svg += ideal ? ideal_color : built_color;
    svg += ideal ? "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"" : "\" stroke-width=\"2\"";
    svg += " stroke-linejoin=\"round\" points=\"";
    append_points(svg, curves, ideal, a, magnitude);
    svg += "\"/>\n";
}

// The random builds' spread, from the 5th to the 95th percentile, as a
// shape behind the curves: along the 95th, back along the 5th.
void add_band(std::string& svg, const Curves& curves, const Band& band, const Axes& a, bool magnitude) {
    const auto& spread = magnitude ? band.magnitude_db : band.group_delay_s;
    const auto y = [&](double value) { return magnitude ? a.y_db(value) : a.y_s(value); };
    svg += "<polygon clip-path=\"url(#";
    svg += magnitude ? "magnitude" : "delay";
    svg += ")\" fill=\"";
    svg += built_color;
    svg += "\" fill-opacity=\"0.25\" stroke=\"none\" data-band=\"5-95\" points=\"";
    const std::size_t count = curves.points.size();
    for (std::size_t k = 0; k < 2 * count; ++k) {
        const std::size_t i = k < count ? k : 2 * count - 1 - k;
        if (k > 0) svg += ' ';
        append_number(svg, x_of(curves, i));
        svg += ',';
        append_number(svg, y(k < count ? spread[i].p95 : spread[i].p5));
    }
    svg += "\"/>\n";
}

// About how wide a text is drawn, in pixels: DejaVu Sans averages some 0.6
// of the font's size a character, bold a little more.
double drawn_width(std::string_view utf8, int size, bool bold) {
    double characters = 0;
    for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80 ? 1 : 0;
    return characters * size * (bold ? 0.6 : 0.56);
}

void add_legend(std::string& svg, const Result& r) {
    const bool compared = r.analysis.compared;
    // A long title is drawn smaller rather than past the picture.
    const std::string title = utf8_of(design_title(r.asked, r.choice, r.opamp));
    int size = 14;
    while (size > 9 && drawn_width(title, size, true) > right - left) --size;
    add_text(svg, left, 28, "start", title, size, true);
    // Items side by side, as wide as their texts; one that would run past
    // the picture starts a second row.
    double x = left, y = 48;
    const auto place = [&](const std::string& text) {
        const double width = 36 + drawn_width(text, 12, false);
        if (x > left && x + width > width_limit) x = left, y += 16;
        const double at = x;
        x += width + 24;
        return at;
    };
    const auto item = [&](std::string_view color, bool dashed, const std::string& text) {
        const double at = place(text);
        add_line(svg, at, y, at + 30, y,
                 "stroke=\"" + std::string(color) + "\" stroke-width=\"2\"" + (dashed ? " stroke-dasharray=\"6 4\"" : ""));
        add_text(svg, at + 36, y + 4, "start", text);
    };
    item(built_color, false, compared ? "built with " + built_name(r.choice, r.opamp) : "response");
    if (compared) item(ideal_color, true, r.opamp.ideal() ? "ideal (the computed values)" : "ideal (the computed values, an ideal op-amp)");
    if (r.trials.count > 0) {
        const std::string text = "5th to 95th percentile of the builds";
        const double at = place(text);
        append(svg, "<rect x=\"", at, "\" y=\"", y - 6, "\" width=\"30\" height=\"12\" fill=\"", built_color,
               "\" fill-opacity=\"0.25\"/>\n");
        add_text(svg, at + 36, y + 4, "start", text);
    }
}

void add_cutoff(std::string& svg, const Axes& a, double cutoff_hz) {
    const double x = a.x(cutoff_hz);
    add_line(svg, x, magnitude_top, x, a.frequency_bottom(), "stroke=\"#555\" stroke-dasharray=\"3 3\" data-cutoff=\"1\"");
    add_text(svg, x, magnitude_top - 8, "middle", "cutoff " + utf8_of(quantity(cutoff_hz, U"Hz").view()));
}

// A region the response must not enter, in the magnitude panel, as far as
// the panel shows it.
void add_forbidden(std::string& svg, const Axes& a, double low_hz, double high_hz, double top_db, double bottom_db,
                   std::string_view which) {
    const double x1 = std::max(a.x(std::max(low_hz, a.low_hz)), left), x2 = std::min(a.x(std::min(high_hz, a.high_hz)), right);
    const double y1 = std::max(a.y_db(std::min(top_db, a.top_db)), magnitude_top);
    const double y2 = std::min(a.y_db(std::max(bottom_db, a.bottom_db)), magnitude_bottom);
    if (!(x2 > x1 && y2 > y1)) return;
    append(svg, "<rect x=\"", x1, "\" y=\"", y1, "\" width=\"", x2 - x1, "\" height=\"", y2 - y1, "\" fill=\"", limit_color,
           "\" fill-opacity=\"0.15\" stroke=\"none\" data-limit=\"", which, "\"/>\n");
}

// Below the pass band's most attenuation up to its edge, above the stop
// band's least beyond its edge.
void add_limits(std::string& svg, const Axes& a, const Limits& limits, Kind kind) {
    const bool low = kind == Kind::lowpass;
    if (limits.passband.given) {
        const double edge = limits.passband.hz;
        add_forbidden(svg, a, low ? a.low_hz : edge, low ? edge : a.high_hz, -limits.passband.db, a.bottom_db, "passband");
    }
    if (limits.stopband.given) {
        const double edge = limits.stopband.hz;
        add_forbidden(svg, a, low ? edge : a.low_hz, low ? a.high_hz : edge, a.top_db, -limits.stopband.db, "stopband");
    }
}

// The step's scales: from 0 to where it has settled, and over every value
// it takes, 0 and 1 included.
struct StepAxes {
    double top, bottom;  // of the panel, in pixels
    double end_s, t_step;
    double low, high, v_step;

    double x(double t) const { return left + (right - left) * t / end_s; }
    double y(double v) const { return top + (bottom - top) * (high - v) / (high - low); }
};

StepAxes step_axes(const Step& step, double top) {
    StepAxes s{top, top + step_panel, step.points.back().t, 0, 0, 1, 0};
    if (!(s.end_s > 0)) s.end_s = 1;
    s.t_step = nice_step(s.end_s / 5);
    for (const StepPoint& p : step.points) s.low = std::min(s.low, p.value), s.high = std::max(s.high, p.value);
    s.v_step = nice_step((s.high - s.low) / 4);
    s.low = s.v_step * std::floor(s.low / s.v_step);
    s.high = s.v_step * std::ceil(s.high / s.v_step);
    return s;
}

void add_step_panel(std::string& svg, const Step& step, const StepAxes& s) {
    append(svg, "<clipPath id=\"step\"><rect x=\"", left, "\" y=\"", s.top, "\" width=\"", right - left, "\" height=\"",
           s.bottom - s.top, "\"/></clipPath>\n");
    add_text(svg, left, s.top - 8, "start", "Step response", 12, true);
    for (double t = 0; t <= s.end_s * 1.0001; t += s.t_step) {
        const double x = s.x(t);
        add_line(svg, x, s.top, x, s.bottom, decade_stroke, " data-t=\"" + exact(t) + "\"");
        add_text(svg, x, s.bottom + 18, "middle", t == 0 ? "0" : axis_label(t, U"s"));
    }
    for (double v = s.low; v <= s.high + s.v_step * 1e-6; v += s.v_step) {
        const double y = s.y(v);
        add_line(svg, left, y, right, y, decade_stroke, " data-v=\"" + exact(v) + "\"");
        add_text(svg, left - 8, y + 4, "end", number(v));
    }
    append(svg, "<rect x=\"", left, "\" y=\"", s.top, "\" width=\"", right - left, "\" height=\"", s.bottom - s.top,
           "\" fill=\"none\" stroke=\"#888\"/>\n");
    svg += "<polyline clip-path=\"url(#step)\" fill=\"none\" stroke=\"";
    svg += built_color;
    svg += "\" stroke-width=\"2\" stroke-linejoin=\"round\" data-curve=\"step\" points=\"";
    for (std::size_t i = 0; i < step.points.size(); ++i) {
        if (i > 0) svg += ' ';
        append_number(svg, s.x(step.points[i].t));
        svg += ',';
        append_number(svg, s.y(step.points[i].value));
    }
    svg += "\"/>\n";
}

}  // namespace

std::string plot_svg(const Result& r) {
    const Design& built = r.built;
    const Curves& curves = r.curves;
    const bool ideal = !curves.ideal.empty();
    Axes a = axes_for(curves);
    if (!r.noise.density.empty()) noise_axis(a, r.noise.density);
    const bool stepped = r.step_drawn && !r.step.points.empty();
    const double step_top = (a.noise ? noise_height : plain_height) - step_margin + step_gap;
    const double height = stepped ? step_top + step_panel + step_margin : a.noise ? noise_height : plain_height;
    std::string svg;
    svg.reserve(16384 + curves.points.size() * (ideal ? 2 : 1) * 24);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    append(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width, "\" height=\"", height, "\" viewBox=\"0 0 ",
           width, " ", height, "\">\n");
    svg += "<defs>\n";
    append(svg, "<clipPath id=\"magnitude\"><rect x=\"", left, "\" y=\"", magnitude_top, "\" width=\"", right - left,
           "\" height=\"", magnitude_bottom - magnitude_top, "\"/></clipPath>\n");
    append(svg, "<clipPath id=\"delay\"><rect x=\"", left, "\" y=\"", delay_top, "\" width=\"", right - left,
           "\" height=\"", delay_bottom - delay_top, "\"/></clipPath>\n");
    if (a.noise)
        append(svg, "<clipPath id=\"noise\"><rect x=\"", left, "\" y=\"", noise_top, "\" width=\"", right - left,
               "\" height=\"", noise_bottom - noise_top, "\"/></clipPath>\n");
    svg += "</defs>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    add_legend(svg, r);
    add_frequency_grid(svg, a);
    add_level_grids(svg, a);
    add_text(svg, left, magnitude_top - 8, "start", "Magnitude (dB)", 12, true);
    add_text(svg, left, delay_top - 8, "start", "Group delay", 12, true);
    if (a.noise) add_text(svg, left, noise_top - 8, "start", "Output noise (per root hertz)", 12, true);
    if (built.cutoff_hz >= a.low_hz && built.cutoff_hz <= a.high_hz) add_cutoff(svg, a, built.cutoff_hz);
    add_limits(svg, a, r.limits, built.kind);
    for (double top : {magnitude_top, delay_top, noise_top}) {
        if (top == noise_top && !a.noise) continue;
        const double bottom = top == magnitude_top ? magnitude_bottom : top == delay_top ? delay_bottom : noise_bottom;
        append(svg, "<rect x=\"", left, "\" y=\"", top, "\" width=\"", right - left, "\" height=\"", bottom - top,
               "\" fill=\"none\" stroke=\"#888\"/>\n");
    }
    if (!r.band.magnitude_db.empty()) {
        add_band(svg, curves, r.band, a, true);
        add_band(svg, curves, r.band, a, false);
    }
    // The curves over everything else; the ideal one under the built one.
    for (bool of_ideal : {true, false}) {
        if (of_ideal && !ideal) continue;
        add_curve(svg, curves, of_ideal, a, true);
        add_curve(svg, curves, of_ideal, a, false);
    }
    if (a.noise) add_noise_curve(svg, curves, r.noise.density, a);
    if (stepped) add_step_panel(svg, r.step, step_axes(r.step, step_top));
    svg += "</svg>\n";
    return svg;
}

}  // namespace quelvane
