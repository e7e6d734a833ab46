/*
 * Forms the normal matrix from unit lines of sight and inverts it with a small Gauss-Jordan
 * routine. The diagonal of the inverse gives the squared horizontal and vertical dilutions. Too
 * few satellites, a near-singular matrix or a negative diagonal each leave the result invalid.
 */
#include "sim/Dop.h"

#include <cmath>
#include <utility>

namespace tarnwell {
namespace {

// Inverts the n x n normal matrix in place (Gauss-Jordan with partial pivoting).
bool Invert(double (&m)[4][4], int n) {
    double inv[4][4] = {};
    for (int i = 0; i < n; ++i) inv[i][i] = 1.0;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        // A column with no pivot above 1e-12 makes the matrix singular and the inversion fails.
        // This happens, for example, when all lines of sight coincide.
        if (std::fabs(m[pivot][col]) < 1e-12) return false;
        if (pivot != col) {
            for (int k = 0; k < n; ++k) {
                std::swap(m[pivot][k], m[col][k]);
                std::swap(inv[pivot][k], inv[col][k]);
            }
        }
        const double d = m[col][col];
        for (int k = 0; k < n; ++k) {
            m[col][k] /= d;
            inv[col][k] /= d;
        }
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            const double f = m[r][col];
            for (int k = 0; k < n; ++k) {
                m[r][k] -= f * m[col][k];
                inv[r][k] -= f * inv[col][k];
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) m[i][k] = inv[i][k];
    }
    return true;
}

}  // namespace

Dop ComputeDop(std::span<const Vec3> lineOfSight, bool fixedHeight) {
    // Unknowns: east, north, (up,) clock. Rows of the geometry matrix are
    // (-e, -n, (-u,) 1); the normal matrix is its transpose times itself.
    const int n = fixedHeight ? 3 : 4;
    Dop dop;
    // There are fewer satellites than unknowns: four are needed in three dimensions and three with
    // fixed height.
    if (static_cast<int>(lineOfSight.size()) < n) return dop;
    double q[4][4] = {};
    for (const Vec3& v : lineOfSight) {
        double row[4];
        if (fixedHeight) {
            // With fixed height the third unknown is the clock, and the fourth column is never
            // used because n is 3.
            row[0] = -v.x; row[1] = -v.y; row[2] = 1.0; row[3] = 0.0;
        } else {
            row[0] = -v.x; row[1] = -v.y; row[2] = -v.z; row[3] = 1.0;
        }
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k) q[i][k] += row[i] * row[k];
        }
    }
    if (!Invert(q, n)) return dop;
    const double h = q[0][0] + q[1][1];
    // In the fixed-height case q[2][2] is the clock term, so it is not counted as vertical.
    const double v = fixedHeight ? 0.0 : q[2][2];
    if (h < 0.0 || v < 0.0) return dop;
    dop.valid = true;
    dop.hdop = std::sqrt(h);
    dop.vdop = std::sqrt(v);
    dop.pdop = std::sqrt(h + v);
    return dop;
}

}  // namespace tarnwell
