/*
 * Finds the eigenvalues of a real matrix in three steps on one private copy, and separately
 * inverts a matrix. balance evens out the row and column norms, hessenberg clears what lies below
 * the first subdiagonal, and qr_eigenvalues splits roots off the bottom corner, singly or in
 * pairs. The first two are similarity transforms, so the eigenvalues survive them; they must come
 * first because the QR step relies on the zeros they leave. Matrices have to be square, since the
 * row count alone gives the size. A QR that does not settle and a singular matrix both end in
 * std::runtime_error.
 */
#include "eigenvalues.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace test {

namespace {

using Real = long double;

// A zero b, of either sign, counts as positive. The reflections below rely on this: p plus a root
// carrying p's sign cannot cancel.
Real sign_of(Real a, Real b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// Rows and columns scaled by powers of two until their norms match, so that
// the entries' wide range (a filter's time constants beside an op-amp's)
// costs no accuracy.
void balance(LongMatrix& a) {
    const std::size_t n = a.size();
    constexpr Real radix = 2, square = radix * radix;
    for (bool done = false; !done;) {
        done = true;
        for (std::size_t i = 0; i < n; ++i) {
            Real r = 0, c = 0;
            for (std::size_t j = 0; j < n; ++j)
                if (j != i) c += std::fabs(a[j][i]), r += std::fabs(a[i][j]);
            // With a zero column sum the first scaling loop below would never end, as zero times
            // four stays zero.
            if (c == 0 || r == 0) continue;
            // Example with c = 1 and r = 16: g is 8, so f goes to 2 and then 4 while c goes to 4
            // and then 16. The sum (16 + 16) / 4 = 8 is well under 0.95 * 17, so the row is
            // divided by 4 and the column multiplied by 4, and both norms become 4.
            Real g = r / radix, f = 1;
            const Real s = c + r;
            while (c < g) f *= radix, c *= square;
            g = r * radix;
            while (c > g) f /= radix, c /= square;
            // Scaling only for a gain of more than five percent keeps the outer loop from going
            // round for trifles.
            if ((c + r) / f < 0.95L * s) {
                done = false;
                for (std::size_t j = 0; j < n; ++j) a[i][j] /= f;
                for (std::size_t j = 0; j < n; ++j) a[j][i] *= f;
            }
        }
    }
}

// Upper Hessenberg form by elimination with pivoting, a similarity.
void hessenberg(LongMatrix& a) {
    const std::size_t n = a.size();
    for (std::size_t m = 1; m + 1 < n; ++m) {
        Real x = 0;
        std::size_t pivot = m;
        // The largest entry as pivot keeps every multiplier y at magnitude 1 or less.
        for (std::size_t j = m; j < n; ++j)
            if (std::fabs(a[j][m - 1]) > std::fabs(x)) x = a[j][m - 1], pivot = j;
        if (pivot != m) {
            // Columns before m - 1 are already zero in both rows. The matching column swap on the
            // next line makes the exchange a similarity.
            for (std::size_t j = m - 1; j < n; ++j) std::swap(a[pivot][j], a[m][j]);
            for (std::size_t j = 0; j < n; ++j) std::swap(a[j][pivot], a[j][m]);
        }
        if (x == 0) continue;
        for (std::size_t i = m + 1; i < n; ++i) {
            Real y = a[i][m - 1];
            if (y == 0) continue;
            y /= x;
            a[i][m - 1] = 0;
            for (std::size_t j = m; j < n; ++j) a[i][j] -= y * a[m][j];
            // Undoes the row operation from the right; without it the eigenvalues would change.
            for (std::size_t j = 0; j < n; ++j) a[j][m] += y * a[j][i];
        }
    }
}

// Francis's double-shift QR on a Hessenberg matrix, with indices from one
// as it is usually written.
std::vector<std::complex<Real>> qr_eigenvalues(LongMatrix h) {
    const int n = static_cast<int>(h.size());
    std::vector<std::vector<Real>> a(n + 1, std::vector<Real>(n + 1, 0));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) a[i][j] = h[i - 1][j - 1];
    std::vector<Real> wr(n + 1), wi(n + 1);
    Real anorm = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = std::max(i - 1, 1); j <= n; ++j) anorm += std::fabs(a[i][j]);
    int nn = n, l = 0;
    // The sum of the exceptional shifts taken off the diagonal so far; it is added back to each
    // root as it is found.
    Real t = 0;
    while (nn >= 1) {
        int its = 0;
        do {
            for (l = nn; l >= 2; --l) {
                Real s = std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l]);
                if (s == 0) s = anorm;
                // Negligible means that adding the entry does not change s in long double. The
                // matrix then splits at l; if no entry is that small, l ends at 1 and the whole
                // block is still active.
                if (std::fabs(a[l][l - 1]) + s == s) {
                    a[l][l - 1] = 0;
                    break;
                }
            }
            Real x = a[nn][nn];
            if (l == nn) {
                wr[nn] = x + t;
                wi[nn--] = 0;
                // Goes to the loop condition, which is now false because l is above nn - 1, so the
                // outer loop starts on the smaller block with its at 0.
                continue;
            }
            Real y = a[nn - 1][nn - 1], w = a[nn][nn - 1] * a[nn - 1][nn];
            if (l == nn - 1) {
                // Roots of the trailing 2 by 2 block. For rows (2, 1) and (1, 2), p = 0 and w = q
                // = 1, so z = 1 and the roots are 2 + 1 = 3 and 2 - 1 / 1 = 1. Taking the second
                // from w / z avoids the cancellation in p - z. A negative q gives a conjugate
                // pair, negative imaginary part first.
                const Real p = 0.5L * (y - x), q = p * p + w;
                Real z = std::sqrt(std::fabs(q));
                x += t;
                if (q >= 0) {
                    z = p + sign_of(z, p);
                    wr[nn - 1] = wr[nn] = x + z;
                    if (z != 0) wr[nn] = x - w / z;
                    wi[nn - 1] = wi[nn] = 0;
                } else {
                    wr[nn - 1] = wr[nn] = x + p;
                    wi[nn - 1] = -(wi[nn] = z);
                }
                nn -= 2;
                continue;
            }
            if (its == 60) throw std::runtime_error("QR does not converge");
            // After 10 or 20 rounds without a split, an unusual shift breaks a cycle the ordinary
            // ones may be caught in.
            if (its == 10 || its == 20) {
                t += x;
                for (int i = 1; i <= nn; ++i) a[i][i] -= x;
                const Real s = std::fabs(a[nn][nn - 1]) + std::fabs(a[nn - 1][nn - 2]);
                y = x = 0.75L * s;
                w = -0.4375L * s * s;
            }
            ++its;
            int m = nn - 2;
            Real p = 0, q = 0, r = 0, z = 0;
            // Looks upward for two small subdiagonal entries in a row, where the step can start
            // without touching the rows above. p, q and r are the first column of the
            // double-shifted product, scaled by their sum to stay in range.
            for (; m >= l; --m) {
                z = a[m][m];
                r = x - z;
                Real s = y - z;
                p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
                q = a[m + 1][m + 1] - z - r - s;
                r = a[m + 2][m + 1];
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s, q /= s, r /= s;
                if (m == l) break;
                const Real u = std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r));
                const Real v = std::fabs(p) * (std::fabs(a[m - 1][m - 1]) + std::fabs(z) + std::fabs(a[m + 1][m + 1]));
                if (u + v == v) break;
            }
            for (int i = m + 2; i <= nn; ++i) {
                a[i][i - 2] = 0;
                if (i != m + 2) a[i][i - 3] = 0;
            }
            // Chases the bulge down the diagonal with reflections over three rows, or two at the
            // last k, where r is 0.
            for (int k = m; k <= nn - 1; ++k) {
                if (k != m) {
                    p = a[k][k - 1];
                    q = a[k + 1][k - 1];
                    r = 0;
                    if (k != nn - 1) r = a[k + 2][k - 1];
                    if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0) p /= x, q /= x, r /= x;
                }
                const Real s = sign_of(std::sqrt(p * p + q * q + r * r), p);
                if (s == 0) continue;
                if (k == m) {
                    if (l != m) a[k][k - 1] = -a[k][k - 1];
                } else {
                    a[k][k - 1] = -s * x;
                }
                p += s;
                x = p / s, y = q / s, z = r / s;
                q /= p, r /= p;
                for (int j = k; j <= nn; ++j) {
                    p = a[k][j] + q * a[k + 1][j];
                    if (k != nn - 1) {
                        p += r * a[k + 2][j];
                        a[k + 2][j] -= p * z;
                    }
                    a[k + 1][j] -= p * y;
                    a[k][j] -= p * x;
                }
                // Below row k + 3 these columns hold zeros. Rows and columns outside l to nn are
                // left alone, as only the eigenvalues are wanted and not the full triangular form.
                const int last = std::min(nn, k + 3);
                for (int i = l; i <= last; ++i) {
                    p = x * a[i][k] + y * a[i][k + 1];
                    if (k != nn - 1) {
                        p += z * a[i][k + 2];
                        a[i][k + 2] -= p * r;
                    }
                    a[i][k + 1] -= p * q;
                    a[i][k] -= p;
                }
            }
        } while (nn >= 1 && l < nn - 1);
    }
    std::vector<std::complex<Real>> values;
    for (int i = 1; i <= n; ++i) values.emplace_back(wr[i], wi[i]);
    return values;
}

}  // namespace

std::vector<std::complex<long double>> eigenvalues(LongMatrix a) {
    balance(a);
    hessenberg(a);
    return qr_eigenvalues(std::move(a));
}

LongMatrix inverse_of(LongMatrix a) {
    const std::size_t n = a.size();
    LongMatrix inv(n, std::vector<long double>(n, 0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1;
    for (std::size_t col = 0; col < n; ++col) {
        // The largest entry left in the column becomes the pivot; if even that is zero, the matrix
        // has no inverse.
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0) throw std::runtime_error("singular");
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        // Copied first, because the loop overwrites a[col][col] with 1 while the rest of the row
        // still needs the old value. The same holds for f below.
        const long double d = a[col][col];
        for (std::size_t j = 0; j < n; ++j) a[col][j] /= d, inv[col][j] /= d;
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            const long double f = a[r][col];
            for (std::size_t j = 0; j < n; ++j) a[r][j] -= f * a[col][j], inv[r][j] -= f * inv[col][j];
        }
    }
    return inv;
}

}  // namespace test
