#ifndef LEXARO_IMPORT_CONSOLE_H
#define LEXARO_IMPORT_CONSOLE_H

// Standard output and standard error as the import tool writes them: UTF-8
// text, which reaches a Windows console as the console's own characters
// (written as such, whatever its code page) and a file or a pipe as it is.

#include <cstddef>
#include <ostream>

std::ostream& ConsoleOut();
std::ostream& ConsoleErr();

// How many of the `size` bytes of UTF-8 `text` end no character halfway:
// all of them, but for the start of a sequence cut off at the end.
size_t WholeCharacters(const char* text, size_t size);

#endif
