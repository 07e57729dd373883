#ifndef LEXARO_REMOTE_HASH_H
#define LEXARO_REMOTE_HASH_H

// The 64-bit FNV-1a hash, one function for every name made of a path: the
// card's socket (remote_unix.cpp) and a dictionary's progress file
// (core/progress_file.cpp). Both names are found again by later runs, so the
// values never change. Here, without the toolkit, for the library that
// sends commands without it.

#include <cstddef>
#include <cstdint>

inline uint64_t Fnv1a64(const char* data, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325;
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 0x100000001b3;
    }
    return hash;
}

#endif
