/*
 * Fits one Bezier piece to a span by fixing the poles that the end values and derivatives
 * determine and solving for the rest in least squares. A table built on first use holds, for each
 * feasible degree and pair of end orders, the Bernstein values and the finished solve operator, so
 * a fit only multiplies it by the samples. Samples must be taken at the spanSample positions,
 * since the operator holds for those alone.
 */
#include "bezierfit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nkgeo::kit::detail {
namespace {

constexpr int innerCount = spanSampleIntervals - 1;

// For one degree and pair of end orders: the Bernstein values at the inner
// samples, and the operator that takes the samples (less the fixed poles'
// share) to the free poles in least squares. The samples are the same for
// every span, so these are computed once.
struct FitTable {
    int freePoles = -1;
    double basis[innerCount][maxFitDegree + 1] {};
    double solve[maxFitDegree][innerCount] {};
};

double binomial(int n, int k)
{
    double b = 1.0;
    for (int i = 1; i <= k; ++i) {
        // Each step leaves a whole binomial, so the division is exact: n = 5, k = 2 runs 1, 4, 10.
        b = b * (n - k + i) / i;
    }
    return b;
}

class FitTables {
public:
    FitTables()
    {
        for (int j = 0; j <= spanSampleIntervals; ++j) {
            m_samples[j] = 0.5 * (1.0 - std::cos(std::numbers::pi * j / spanSampleIntervals));
        }
        // Pins both ends to exactly 0 and 1, whatever the cosine rounds to.
        m_samples[0] = 0.0;
        m_samples[spanSampleIntervals] = 1.0;
        for (int d = 1; d <= maxFitDegree; ++d) {
            for (int l = 0; l <= maxEndOrder; ++l) {
                for (int r = 0; r <= maxEndOrder; ++r) {
                    // The ends fix l + r + 2 of the d + 1 poles, so smaller degrees have no table
                    // and keep freePoles at -1.
                    if (d > l + r) {
                        build(d, l, r, m_tables[d][l][r]);
                    }
                }
            }
        }
    }

    double sample(int j) const { return m_samples[j]; }
    const FitTable& at(int d, int l, int r) const { return m_tables[d][l][r]; }

private:
    void build(int d, int l, int r, FitTable& t) const
    {
        for (int j = 0; j < innerCount; ++j) {
            const double x = m_samples[j + 1];
            for (int i = 0; i <= d; ++i) {
                t.basis[j][i] = binomial(d, i) * std::pow(x, i) * std::pow(1.0 - x, d - i);
            }
        }
        // Degree 5 with orders 1 and 1 leaves 5 - 1 - 1 - 1 = 2 free poles, numbers 2 and 3.
        const int n = d - l - r - 1;
        t.freePoles = n;
        if (n == 0) {
            return;
        }
        // Normal equations of the free poles (columns l + 1 .. l + n), by Cholesky.
        double g[maxFitDegree][maxFitDegree] {};
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                for (int j = 0; j < innerCount; ++j) {
                    g[a][b] += t.basis[j][l + 1 + a] * t.basis[j][l + 1 + b];
                }
            }
        }
        double c[maxFitDegree][maxFitDegree] {};
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b <= a; ++b) {
                double s = g[a][b];
                for (int k = 0; k < b; ++k) {
                    s -= c[a][k] * c[b][k];
                }
                // Going row by row, c[b][b] is known before any entry left of the diagonal divides
                // by it.
                c[a][b] = a == b ? std::sqrt(s) : s / c[b][b];
            }
        }
        // Solves once per sample, with that sample's basis values as the right side; each pass
        // fills column j of the operator.
        for (int j = 0; j < innerCount; ++j) {
            double y[maxFitDegree];
            for (int a = 0; a < n; ++a) {
                double s = t.basis[j][l + 1 + a];
                for (int k = 0; k < a; ++k) {
                    s -= c[a][k] * y[k];
                }
                y[a] = s / c[a][a];
            }
            // Runs downwards because row a needs the solved entries of the rows above a in index.
            for (int a = n - 1; a >= 0; --a) {
                double s = y[a];
                for (int k = a + 1; k < n; ++k) {
                    s -= c[k][a] * t.solve[k][j];
                }
                t.solve[a][j] = s / c[a][a];
            }
        }
    }

    double m_samples[spanSampleIntervals + 1];
    FitTable m_tables[maxFitDegree + 1][maxEndOrder + 1][maxEndOrder + 1];
};

const FitTables& tables()
{
    // The language runs this initialisation once even when threads arrive together; afterwards the
    // tables are only read.
    static const FitTables t;
    return t;
}

} // namespace

double spanSample(int j)
{
    return tables().sample(std::clamp(j, 0, spanSampleIntervals));
}

double fitBezier(int degree, const SpanEnd& left, const SpanEnd& right, const gp_XYZ* innerSamples, gp_XYZ* poles)
{
    const FitTable& t = tables().at(degree, left.order, right.order);
    const int d = degree;
    // The second derivative at an end is d(d - 1)(p0 - 2 p1 + p2), solved below for p2. The 0 for
    // degree 1 only avoids a division by zero: an end of order 2 needs degree 3 or more.
    const double second = d > 1 ? 1.0 / (d * (d - 1.0)) : 0.0;
    poles[0] = left.d[0];
    if (left.order >= 1) {
        poles[1] = poles[0] + left.d[1] / d;
    }
    if (left.order >= 2) {
        poles[2] = 2.0 * poles[1] - poles[0] + second * left.d[2];
    }
    poles[d] = right.d[0];
    if (right.order >= 1) {
        // Minus here, as the derivative at the right end is d times (last pole - the one before).
        poles[d - 1] = poles[d] - right.d[1] / d;
    }
    if (right.order >= 2) {
        poles[d - 2] = 2.0 * poles[d - 1] - poles[d] + second * right.d[2];
    }
    const int firstFree = left.order + 1, lastFree = d - right.order - 1;
    // What the free poles have to give at each sample.
    gp_XYZ rest[innerCount];
    for (int j = 0; j < innerCount; ++j) {
        gp_XYZ s = innerSamples[j];
        for (int i = 0; i < firstFree; ++i) {
            s -= t.basis[j][i] * poles[i];
        }
        for (int i = lastFree + 1; i <= d; ++i) {
            s -= t.basis[j][i] * poles[i];
        }
        rest[j] = s;
    }
    for (int a = 0; a < t.freePoles; ++a) {
        gp_XYZ p(0.0, 0.0, 0.0);
        for (int j = 0; j < innerCount; ++j) {
            p += t.solve[a][j] * rest[j];
        }
        poles[firstFree + a] = p;
    }
    double worst = 0.0;
    // Both ends are met exactly, so only inner samples can deviate; squares are compared and the
    // root is taken once.
    for (int j = 0; j < innerCount; ++j) {
        gp_XYZ e = rest[j];
        for (int i = firstFree; i <= lastFree; ++i) {
            e -= t.basis[j][i] * poles[i];
        }
        worst = std::max(worst, e.SquareModulus());
    }
    return std::sqrt(worst);
}

// The two arrays must not overlap, as elevated[i] is written before poles[i] is read for the next
// pole. A line from p0 to p1 becomes p0, (p0 + p1) / 2, p1.
void elevateBezier(int degree, const gp_XYZ* poles, gp_XYZ* elevated)
{
    const int n = degree + 1;
    elevated[0] = poles[0];
    elevated[n] = poles[degree];
    for (int i = 1; i < n; ++i) {
        const double a = static_cast<double>(i) / n;
        elevated[i] = a * poles[i - 1] + (1.0 - a) * poles[i];
    }
}

} // namespace nkgeo::kit::detail
