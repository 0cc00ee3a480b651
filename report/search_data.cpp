#include "report/search_data.h"

#include "filter/calcul.h"
#include "report/print.h"

namespace quelvane {

namespace {

// What the drawing reads from the design: its variant, the three-pole
// section's offset a (n mod 2), and each part's value.
struct Drawing {
    const Design& design;
    bool low;
    int a;

    int n() const { return design.order; }
    // The i-th element in the table's numbering.
    Scaled scaled(int i) const { return calcul(static_cast<float>(computed_part(design, i).value)); }
    // The i-th series part (0 first) of a section.
    Scaled series(int section, int i) const {
        return calcul(static_cast<float>(design.sections[section].series[i].value));
    }
};

// Row 1: the feedback elements, bracketed up and across to each output.
void feedback_row(const Drawing& d) {
    if (d.a == 1) print(U"             ");
    print(d.low ? U"         ┌──  %6.2f%c  ──┐" : U"         ┌――  %6.2f%c  ――┐", d.scaled(d.a == 1 ? 2 : 1));
    if (d.n() > 3) {
        print(d.low ? U"         ┌── %6.2f%c  ──┐\n" : U"         ┌―― %6.2f%c  ――┐\n", d.scaled(d.a == 1 ? 4 : 3));
    } else {
        print(U"\n");
    }
}

// Row 2: the brackets' strokes and the upper edge of each amplifier.
void stroke_row(const Drawing& d) {
    if (d.a == 1) print(U"             ");
    print(U"         ｜             ｜＼  ｜");
    print(d.n() > 3 ? U"         ｜            ｜＼  ｜\n" : U"\n");
}

// Row 3: the signal path with the series parts, the first section's last two.
void signal_row(const Drawing& d) {
    const int last = d.a == 1 ? 1 : 0;
    if (d.a == 1) print(U"― %6.2f%c ┬", d.series(0, 0));
    print(d.low ? U"─%6.2f%c┴ %6.2f%c ┬―┤+ 〉┴" : U"―%6.2f%c┴ %6.2f%c ┬─┤+ 〉┴", d.series(0, last), d.series(0, last + 1));
    if (d.n() > 3) {
        print(U" %6.2f%c ┴%6.2f%c ┬―┤+ 〉┴\n", d.series(1, 0), d.series(1, 1));
    } else {
        print(U"\n");
    }
}

// Row 4: the shunt elements and the lower edge of each amplifier.
void shunt_row(const Drawing& d) {
    if (d.a == 1) {
        print(U"        %6.2f%c", d.scaled(1));
    } else {
        print(U"  ");
    }
    print(U"               %6.2f%c｜／   ", d.scaled(d.a == 1 ? 3 : 2));
    if (d.n() > 3) {
        print(U"                 %6.2f%c｜／   \n", d.scaled(d.a == 1 ? 5 : 4));
    } else {
        print(U"\n");
    }
}

// Rows 5 and 6: the strokes down to ground, and the ground symbols.
void ground_rows(const Drawing& d) {
    if (d.a == 1) print(U"           ｜");
    print(U"                    ｜         ");
    print(d.n() > 3 ? U"                    ｜         \n" : U"\n");
    if (d.a == 1) print(U"           ≡");
    print(U"                    ≡         ");
    print(d.n() > 3 ? U"                    ≡         \n" : U"\n ");
}

// Whether a series part of the later sections differs from the first
// series part: the table then shows them too.
bool unequal_series(const Design& design) {
    const double first = design.sections[0].series[0].value;
    for (int s = 2; s < design.count; ++s)
        for (int i = 0; i < design.sections[s].order; ++i)
            if (design.sections[s].series[i].value != first) return true;
    return false;
}

// The sections after the second, by the index of their feedback element.
void section_table(const Drawing& d) {
    if (d.n() <= 5) return;
    const bool series = unequal_series(d.design);
    if (series) {
        print(d.low ? U"     After stage     Feedback C    Shunt C      Series R      Series R\n"
                    : U"     After stage     Feedback R    Shunt R      Series C      Series C\n");
    } else {
        print(d.low ? U"     After stage     Feedback C    Shunt C \n" : U"     After stage     Feedback R    Shunt R \n");
    }
    for (int i = 5 + d.a, s = 2; i <= d.n(); i += 2, ++s) {
        print(U"        n=%d           %6.2f%c     ", d.scaled(i), {}, i);
        if (series) {
            print(U"%6.2f%c        ", d.scaled(i + 1));
            print(U"%6.2f%c       %6.2f%c\n", d.series(s, 0), d.series(s, 1));
        } else {
            print(U"%6.2f%c \n", d.scaled(i + 1));
        }
    }
}

}  // namespace

void search_data(const Requirements& asked) {
    print(U"\n\n");
    if (const std::optional<Design> design = synthesized(asked)) draw_report(*design);
}

void draw_report(const Design& design) {
    const Drawing d{design, design.kind == Kind::lowpass, design.order % 2};
    feedback_row(d);
    stroke_row(d);
    signal_row(d);
    shunt_row(d);
    ground_rows(d);
    section_table(d);
    print(U"\n");
}

}  // namespace quelvane
