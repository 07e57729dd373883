// UTF-8 output cut at whole characters, the same on every system.

#include "import/console.h"

#include "core/text.h"

size_t WholeCharacters(const char* text, size_t size)
{
    // A sequence's start is at most three bytes back from the end.
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[size - back]);
        if (IsUtf8Continuation(byte))
            continue;
        // The length the lead byte announces, read from its high bits alone
        // rather than by DecodeUtf8: the bytes are only cut, never decoded,
        // and whatever they hold, valid or not, goes out whole.
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}
