#ifndef LEXARO_FUZZ_UTIL_H
#define LEXARO_FUZZ_UTIL_H

// What the fuzz targets share: a finding ends the run with its reason (and
// libFuzzer keeps the input that found it), the toolkit's asserts count as
// findings, and scratch files live in a folder of the run's own.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

// Ends the run with the finding `what`.
[[noreturn]] void Fail(const wxString& what);
// Ends the run with `what` when `holds` is false.
void Check(bool holds, const char* what);

// A text in a finding's message, its control characters and everything past
// ASCII written as \u escapes.
wxString Quoted(const wxString& text);

// An assert of the toolkit that does not count as a finding: its function,
// condition and message exactly as the toolkit reports them. Only for one
// that shows a weakness of the toolkit, not a mistake of the program: the
// program's release build runs with asserts off, and the target's checks
// cover what follows the assert.
void TolerateToolkitAssert(const char* function, const char* condition, const char* message);

// The toolkit reads a UTF-8 sequence for a code beyond U+10FFFF as a
// character (so it reads the configuration file), and its UTF-8 writer
// asserts on it and gives up the text, as an unconvertible text.
void TolerateUndefinedCharacters();

// The toolkit's non-GUI part, for targets that need no display.
void StartToolkitBase();
// The whole toolkit with an application object, on the display DISPLAY
// names; the run ends when there is none.
void StartToolkitGui();

// A folder of the run's own, on a memory file system where there is one;
// removed when the run ends.
wxString ScratchFolder();

// Puts `size` bytes in the place of the file `path`.
void WriteScratchFile(const wxString& path, const uint8_t* data, size_t size);

#endif
