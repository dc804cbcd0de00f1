// Deterministic hashing and value noise for the sample world. Everything is integer
// hashing and double arithmetic of our own, so the same seed gives the same world with
// every compiler and standard library.
#ifndef GELVANE_SAMPLE_NOISE_H
#define GELVANE_SAMPLE_NOISE_H

#include <cstdint>

namespace sample
{

// Mixes three coordinates and a salt into 32 well-spread bits.
uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint64_t salt);

// Hash3 scaled to [0, 1).
double Unit3(int32_t x, int32_t y, int32_t z, uint64_t salt);

// Smoothly interpolated lattice noise in [0, 1); scale is the lattice spacing in blocks.
double Noise2(double x, double z, double scale, uint64_t salt);
double Noise3(double x, double y, double z, double scaleXZ, double scaleY, uint64_t salt);

// Sum of octaves of Noise2, each half the spacing and half the weight of the one before,
// normalised back to [0, 1).
double Fbm2(double x, double z, double scale, int octaves, uint64_t salt);

} // namespace sample

#endif
