/*
 * Turns coordinates and a salt into repeatable random-looking values and blends them into smooth
 * noise. Hash3 feeds Unit3, whose values at the lattice corners Noise2 and Noise3 interpolate, and
 * Fbm2 adds up layers of Noise2. No state is kept, so chunks can be made in any order and still
 * match at their borders.
 */
#include "noise.h"

#include <cmath>

namespace sample
{

namespace
{

// Each step can be undone, so two different inputs never give the same 64-bit result.
uint64_t Mix64(uint64_t v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ULL;
    v ^= v >> 33;
    return v;
}

double Smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint64_t salt)
{
    uint64_t v = Mix64(salt ^ 0x9e3779b97f4a7c15ULL);
    v = Mix64(v ^ uint64_t(uint32_t(x)));
    v = Mix64(v ^ uint64_t(uint32_t(y)) << 21);
    // Shifted by 42, z keeps only its low 22 bits; the unshifted copy lets the upper ten count
    // too.
    v = Mix64(v ^ uint64_t(uint32_t(z)) << 42 ^ uint64_t(uint32_t(z)));
    return uint32_t(v >> 32);
}

double Unit3(int32_t x, int32_t y, int32_t z, uint64_t salt)
{
    // Divides by 2^32, so even the largest hash stays below 1.
    return Hash3(x, y, z, salt) * (1.0 / 4294967296.0);
}

double Noise2(double x, double z, double scale, uint64_t salt)
{
    double fx = x / scale, fz = z / scale;
    // Floor, not a cast, keeps cells even across zero: -0.25 lies in cell -1 at 0.75.
    double gx = std::floor(fx), gz = std::floor(fz);
    int32_t ix = int32_t(gx), iz = int32_t(gz);
    double tx = Smooth(fx - gx), tz = Smooth(fz - gz);
    double a = Unit3(ix, 0, iz, salt), b = Unit3(ix + 1, 0, iz, salt);
    double c = Unit3(ix, 0, iz + 1, salt), d = Unit3(ix + 1, 0, iz + 1, salt);
    return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), tz);
}

double Noise3(double x, double y, double z, double scaleXZ, double scaleY, uint64_t salt)
{
    double fx = x / scaleXZ, fy = y / scaleY, fz = z / scaleXZ;
    double gx = std::floor(fx), gy = std::floor(fy), gz = std::floor(fz);
    int32_t ix = int32_t(gx), iy = int32_t(gy), iz = int32_t(gz);
    double tx = Smooth(fx - gx), ty = Smooth(fy - gy), tz = Smooth(fz - gz);
    double v[2][2];
    for (int dy = 0; dy < 2; dy++)
        for (int dz = 0; dz < 2; dz++)
            v[dy][dz] =
                Lerp(Unit3(ix, iy + dy, iz + dz, salt), Unit3(ix + 1, iy + dy, iz + dz, salt), tx);
    return Lerp(Lerp(v[0][0], v[0][1], tz), Lerp(v[1][0], v[1][1], tz), ty);
}

double Fbm2(double x, double z, double scale, int octaves, uint64_t salt)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int i = 0; i < octaves; i++) {
        // A salt per octave keeps the layers from repeating one pattern.
        sum += Noise2(x, z, scale, salt + uint64_t(i) * 0x632be59bd9b4e019ULL) * weight;
        total += weight;
        weight *= 0.5;
        scale *= 0.5;
    }
    return sum / total;
}

} // namespace sample
