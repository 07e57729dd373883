#ifndef LEXARO_CORE_LINE_ENDS_H
#define LEXARO_CORE_LINE_ENDS_H

// Line ends as the card finds them in a dictionary's bytes, sixty-four bytes
// at a time: for the store's load and for what lexaro-import --check counts.

#include <cstddef>
#include <cstdint>

// The bytes one step looks at.
const size_t LINE_STEP = 64;

// A bit for each of the LINE_STEP bytes at `bytes` that ends a line (an LF,
// or a CR that no LF follows), the first byte's in the lowest bit; the byte
// after them is looked at too, so LINE_STEP + 1 bytes must be readable.
uint64_t LineEndBits(const unsigned char* bytes);

// A bit for each of the LINE_STEP bytes at `bytes` that is `value`.
uint64_t ByteBits(const unsigned char* bytes, unsigned char value);

// How many bits are set, without the instruction that not every x86-64 has.
size_t CountBits(uint64_t bits);

#endif
