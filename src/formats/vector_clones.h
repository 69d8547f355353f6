// Loops over many samples are built twice, for the vector units of any x86-64 and for those of
// machines that have AVX2; the machine picks its own when the program starts. Whole vectors
// stay inside such a function, never passed between functions: their layout differs between
// the clones.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESSARUNE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESSARUNE_VECTOR_CLONES
#endif
