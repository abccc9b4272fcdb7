/*
 * Computes sine, cosine and arctangent from plain double arithmetic, without calling the math
 * library's own versions, whose last bits may differ between platforms. Sine and cosine bring the
 * argument to within pi/4 of zero as a value plus a small tail, and the quadrant picks the kernel
 * and the sign. The arctangent shifts its argument towards zero around a tabled angle and adds a
 * polynomial. The order of operations is part of the result: compiler options that reassociate or
 * fuse floating-point operations would change it and can cancel the error terms.
 */
#include "core/portable_math.h"

#include <cmath>

namespace core {
namespace {

// pi/2 in three parts of 33 bits each, with the tail of each partial sum.
constexpr double InvPio2 = 6.36619772367581382433e-01;
// With 33 significant bits, its product with a quadrant count of up to 20 bits fits a double's 53
// bits and is exact.
constexpr double Pio2_1 = 1.57079632673412561417e+00;
constexpr double Pio2_2 = 6.07710050630396597660e-11;
constexpr double Pio2_2t = 2.02226624879595063154e-21;
constexpr double Pio2_3 = 2.02226624871116645580e-21;
constexpr double Pio2_3t = 8.47842766036889956997e-32;
constexpr double Pio4 = 7.85398163397448278999e-01;

// Sine and cosine on [-pi/4, pi/4] of x + y (y the tail of the reduced argument).
double KernelSin(double x, double y) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    // Adds the small terms first and x last, so the large term is rounded once. The tail enters as
    // y - z * y / 2, the start of y * cos(x).
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double KernelCos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09,
                     C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    const double one = 1.0 - hz;
    // (1.0 - one) - hz recovers what rounding lost in 1.0 - hz, and x * y is the first-order
    // effect of the tail.
    return one + (((1.0 - one) - hz) + (z * r - x * y));
}

struct Reduced {
    int quadrant;
    double hi;
    double lo;
};

// x - n pi/2 as hi + lo with n the nearest integer to x / (pi/2).
Reduced ReduceHalfPi(double x) {
    // For x = 2 this is floor(1.273 + 0.5) = 1, leaving about 0.4292, and the cosine of that is
    // sin(2) = 0.9093.
    const double fn = std::floor(x * InvPio2 + 0.5);
    const double r1 = x - fn * Pio2_1;
    // Near a multiple of pi/2 the leading digits cancel, so pi/2 is taken off in parts to bring in
    // its further digits.
    double t = r1;
    double w = fn * Pio2_2;
    const double r2 = t - w;
    w = fn * Pio2_2t - ((t - r2) - w);
    t = r2;
    w = fn * Pio2_3;
    const double r3 = t - w;
    w = fn * Pio2_3t - ((t - r3) - w);
    const double hi = r3 - w;
    // What rounding dropped when hi was formed; the kernels take it as y.
    const double lo = (r3 - hi) - w;
    const auto n = static_cast<long long>(fn);
    // C++ remainders keep the sign of n, so n = -1 gives -1, and adding 4 before the second
    // remainder makes it quadrant 3.
    return {static_cast<int>(((n % 4) + 4) % 4), hi, lo};
}

// a + b = s + e exactly.
void TwoSum(double a, double b, double& s, double& e) {
    s = a + b;
    // The share of b that reached s; neither argument has to be the larger. For 1 + 2^-60, s is 1,
    // bb is 0 and e is 2^-60.
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// a b = p + e exactly (Dekker's product, no fused multiply-add).
void TwoProduct(double a, double b, double& p, double& e) {
    constexpr double Split = 134217729.0;  // 2^27 + 1
    const double ca = Split * a;
    // Splits each factor into halves short enough that the partial products below are exact.
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = Split * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    p = a * b;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

}  // namespace

double PortableSin(double x) {
    if (std::fabs(x) <= Pio4) return KernelSin(x, 0.0);
    const Reduced r = ReduceHalfPi(x);
    switch (r.quadrant) {
        case 0: return KernelSin(r.hi, r.lo);
        case 1: return KernelCos(r.hi, r.lo);
        case 2: return -KernelSin(r.hi, r.lo);
        default: return -KernelCos(r.hi, r.lo);
    }
}

double PortableCos(double x) {
    if (std::fabs(x) <= Pio4) return KernelCos(x, 0.0);
    const Reduced r = ReduceHalfPi(x);
    switch (r.quadrant) {
        case 0: return KernelCos(r.hi, r.lo);
        // A quarter turn on, cos(t + pi/2) = -sin(t), so the odd quadrants use the other kernel.
        case 1: return -KernelSin(r.hi, r.lo);
        case 2: return -KernelCos(r.hi, r.lo);
        default: return KernelSin(r.hi, r.lo);
    }
}

double PortableAtan(double x) {
    // The arctangents of 0.5, 1, 1.5 and infinity, each as a rounded double plus the remainder in
    // AtanLo, indexed by id.
    constexpr double AtanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                                 1.57079632679489655800e+00};
    constexpr double AtanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                                 6.12323399573676603587e-17};
    constexpr double T[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                            -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                            6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                            -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (std::isnan(x)) return x;
    const bool negative = std::signbit(x);
    double a = std::fabs(x);
    // From 2^66 on, infinity included, 1/a is too small to change pi/2 in a double.
    if (a >= 7.3786976294838206464e19) return negative ? -(AtanHi[3] + AtanLo[3]) : AtanHi[3] + AtanLo[3];
    int id = -1;
    if (a < 0.4375) {
        // Below 2^-27 the cubic term is under half a unit in the last place; returning x also
        // keeps the sign of zero.
        if (a < 7.450580596923828125e-9) return x;
    } else if (a < 1.1875) {
        if (a < 0.6875) {
            id = 0;
            // atan(a) - atan(0.5) = atan((a - 0.5) / (1 + a / 2)), with both parts doubled.
            a = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            a = (a - 1.0) / (a + 1.0);
        }
    } else {
        // Results near and above 1: the reduced argument is carried with its rounding error, so that the sum
        // lands on the nearest double all but very rarely.
        double lo = 0;
        if (a < 2.4375) {
            id = 2;
            // Exact because a lies within a factor of two of 1.5. For a = 2 the quotient below is
            // 0.5 / 4 = 0.125, and atan(1.5) + atan(0.125) = atan(2).
            const double n = a - 1.5;  // exact
            double m = 0, me = 0, d = 0, de = 0;
            TwoProduct(1.5, a, m, me);
            TwoSum(1.0, m, d, de);
            const double dlo = de + me;
            const double q = n / d;
            double p = 0, pe = 0;
            TwoProduct(q, d, p, pe);
            // The remainder of the division, taken against the full divisor d + dlo and divided by
            // d, is the error of q.
            lo = (((n - p) - pe) - q * dlo) / d;
            a = q;
        } else {
            id = 3;
            // Uses atan(a) = pi/2 + atan(-1/a) for positive a.
            const double q = -1.0 / a;
            double p = 0, pe = 0;
            TwoProduct(q, a, p, pe);
            lo = ((-1.0 - p) - pe) / a;
            a = q;
        }
        const double z = a * a;
        const double w = z * z;
        const double s1 = z * (T[0] + w * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * T[10])))));
        const double s2 = w * (T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * T[9]))));
        double sum = 0, err = 0;
        TwoSum(AtanHi[id], a, sum, err);
        // lo is scaled by 1 / (1 + z), the slope of the arctangent at a, and the small terms are
        // gathered before they meet the large sum.
        const double result = sum + (err + (AtanLo[id] + lo / (1.0 + z) - a * (s1 + s2)));
        return negative ? -result : result;
    }
    // With no shift the signed x is used and the odd polynomial carries the sign; the shifted
    // cases work on the absolute value and negate at the end.
    if (id < 0) a = x;
    const double z = a * a;
    const double w = z * z;
    const double s1 = z * (T[0] + w * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * T[10])))));
    const double s2 = w * (T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * T[9]))));
    if (id < 0) return a - a * (s1 + s2);
    const double result = AtanHi[id] - ((a * (s1 + s2) - AtanLo[id]) - a);
    return negative ? -result : result;
}

}  // namespace core
