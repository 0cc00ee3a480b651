#include "report/search_data.h"

#include "design/calcul.h"
#include "design/elements.h"
#include "design/state.h"
#include "report/print.h"

namespace quelvane {

namespace {

// The equal element, scaled once and printed at every series element.
float tr;
char ur;

bool low;  // low-pass variant
int a;     // n mod 2: an odd order starts with a three-pole section

Value scaled(int i) {
    tm = c[i];
    calcul();
    return {tm, u};
}

Value equal() { return {tr, ur}; }

// Row 1: the feedback elements, bracketed up and across to each output.
void feedback_row() {
    if (a == 1) print(U"             ");
    print(low ? U"         ┌──  %6.2f%c  ──┐" : U"         ┌――  %6.2f%c  ――┐", scaled(a == 1 ? 2 : 1));
    if (n > 3) {
        print(low ? U"         ┌── %6.2f%c  ──┐\n" : U"         ┌―― %6.2f%c  ――┐\n", scaled(a == 1 ? 4 : 3));
    } else {
        print(U"\n");
    }
}

// Row 2: the brackets' strokes and the upper edge of each amplifier.
void stroke_row() {
    if (a == 1) print(U"             ");
    print(U"         ｜             ｜＼  ｜");
    print(n > 3 ? U"         ｜            ｜＼  ｜\n" : U"\n");
}

// Row 3: the signal path; every series element is the equal element.
void signal_row() {
    if (a == 1) print(U"― %6.2f%c ┬", equal());
    print(low ? U"─%6.2f%c┴ %6.2f%c ┬―┤+ 〉┴" : U"―%6.2f%c┴ %6.2f%c ┬─┤+ 〉┴", equal(), equal());
    if (n > 3) {
        print(U" %6.2f%c ┴%6.2f%c ┬―┤+ 〉┴\n", equal(), equal());
    } else {
        print(U"\n");
    }
}

// Row 4: the shunt elements and the lower edge of each amplifier.
void shunt_row() {
    if (a == 1) {
        print(U"        %6.2f%c", scaled(1));
    } else {
        print(U"  ");
    }
    print(U"               %6.2f%c｜／   ", scaled(a == 1 ? 3 : 2));
    if (n > 3) {
        print(U"                 %6.2f%c｜／   \n", scaled(a == 1 ? 5 : 4));
    } else {
        print(U"\n");
    }
}

// Rows 5 and 6: the strokes down to ground, and the ground symbols.
void ground_rows() {
    if (a == 1) print(U"           ｜");
    print(U"                    ｜         ");
    print(n > 3 ? U"                    ｜         \n" : U"\n");
    if (a == 1) print(U"           ≡");
    print(U"                    ≡         ");
    print(n > 3 ? U"                    ≡         \n" : U"\n ");
}

// The sections after the second, by the index of their feedback element.
void section_table() {
    if (n <= 5) return;
    print(low ? U"     After stage     Feedback C    Shunt C \n" : U"     After stage     Feedback R    Shunt R \n");
    for (int i = 5 + a; i <= n; i += 2) {
        print(U"        n=%d           %6.2f%c     ", scaled(i), {}, i);
        print(U"%6.2f%c \n", scaled(i + 1));
    }
}

}  // namespace

void search_data() {
    // The dialogue asks again for any other kind, so this guard is never
    // met from it; the report still draws only the two kinds it knows.
    if (k != 1 && k != 2) return;
    print(U"\n\n");
    element_values();
    draw_report();
}

void draw_report() {
    if (k != 1 && k != 2) return;
    low = k == 1;
    a = n % 2;
    tm = low ? r : cp;
    calcul();
    tr = tm;
    ur = u;
    feedback_row();
    stroke_row();
    signal_row();
    shunt_row();
    ground_rows();
    section_table();
    print(U"\n");
}

}  // namespace quelvane
