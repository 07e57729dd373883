#ifndef LEXARO_IMPORT_IMPORT_INPUT_H
#define LEXARO_IMPORT_IMPORT_INPUT_H

// The inputs of lexaro-import: text in its encodings, read a piece at a time,
// and the readers that make records of it (tab-separated text, CSV, Anki's
// plain-text export; dictd dictionaries are in import_dictd.h).

#include "core/text.h"

#include <wx/ffile.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// A byte that is no character of its encoding (invalid UTF-8 or UTF-16, or
// a Windows-1251 byte without a character) stands in the text as this plus
// the byte, above every Unicode character.
const char32_t INVALID_BYTE = 0x110000;

// The one byte the card refuses on Linux. Windows' own converter takes it,
// but a dictionary made there must load on Linux too, so the tool never
// writes it and reads it as no character.
const unsigned char REFUSED_ON_LINUX = 0x98;

// Opens the plain file `path` for reading; on failure `error` tells why.
bool OpenInputFile(wxFFile& file, const wxString& path, wxString& error);

// A file's bytes, a buffer at a time.
class ByteStream
{
public:
    bool Open(const wxString& path, wxString& error);
    // Makes at least `count` bytes (at most a buffer's) available unless the
    // file ends before; returns how many are.
    size_t Available(size_t count);
    const unsigned char* Bytes() const { return m_buffer.data() + m_begin; }
    void Skip(size_t count) { m_begin += count; }
    // Whether the bytes at hand are the file's last.
    bool Ended() const { return m_ended; }
    // Whether reading failed (not just ended).
    bool Failed() const { return m_failed; }

private:
    wxFFile m_file;
    std::vector<unsigned char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_ended = false;
    bool m_failed = false;
};

// Decodes one character of UTF-8 from `bytes` (`count` of them, at least 1);
// returns how many bytes it took. Anything but a valid sequence is one
// invalid byte, which the reports name.
inline size_t DecodeUtf8OrInvalidByte(const unsigned char* bytes, size_t count, char32_t& c)
{
    const size_t length = DecodeUtf8(bytes, count, c);
    if (length > 0)
        return length;
    c = INVALID_BYTE + bytes[0];
    return 1;
}

// Why a file that begins with the bytes `head` (`size` of them, the first
// sixteen or fewer) is no word list, by the magic number of its kind (a zip
// archive, an SQLite database, a program, a PDF document and others), as a
// whole message naming the file `name`; empty when nothing says so.
std::string NotAWordList(const wxString& name, const unsigned char* head, size_t size);

// Text as lines of characters. A byte-order mark tells UTF-8 or UTF-16;
// without one the encoding is `encoding`, or with Auto, the one the card
// finds for the whole file (core/encoding.h): UTF-8 when it is valid UTF-8
// with a character beyond ASCII, Windows-1251 otherwise. Line ends are LF,
// CR LF or a lone CR, as the card reads them.
class TextInput
{
public:
    // False with `error` set when the file cannot be read; a file that is
    // no text is opened, and NotText says why it is none.
    bool Open(const wxString& path, TextEncoding encoding, wxString& error);
    // What NotAWordList says of the file; empty for text.
    const std::string& NotText() const { return m_notText; }
    // The next line without its line end; false at the end of the text, and
    // at a NUL byte in text without a UTF-16 mark, which no text holds.
    bool NextLine(std::u32string& line);
    // The next line as its own bytes, undecoded, as NextLine would end it.
    bool NextLineBytes(std::string& line);
    // The number of the line NextLine or NextLineBytes gave last, from 1.
    size_t LineNumber() const { return m_lineNumber; }
    // The line a NUL byte stopped the text at; 0 when none did.
    size_t NulLine() const { return m_nulLine; }
    TextEncoding Encoding() const { return m_encoding; }
    // Whether the encoding was decided for text all in ASCII, the same in
    // UTF-8 and in Windows-1251.
    bool Ascii() const { return m_ascii; }
    // Whether the text is known to be valid in its encoding: UTF-8 decided
    // for a whole file without a mark is valid throughout.
    bool KnownValid() const { return m_knownValid; }
    bool Failed() const { return m_bytes.Failed(); }

private:
    enum class Stop
    {
        LineEnd,
        Nul,
        // The bytes at hand are used up, or a character they cut off waits
        // for the rest.
        Bytes,
    };

    // Decodes UTF-8 or Windows-1251 `bytes` (`count` of them; `last` when
    // no more follow) onto `line` until a line end or a NUL; `used` tells
    // how many bytes were taken.
    Stop Decode(const unsigned char* bytes, size_t count, bool last, size_t& used,
                std::u32string& line);
    bool NextUtf16Line(std::u32string& line);
    bool NextUtf16Char(char32_t& c);

    ByteStream m_bytes;
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_ascii = false;
    std::string m_notText;
    size_t m_lineNumber = 0;
    size_t m_nulLine = 0;
    bool m_knownValid = false;
    // Each Windows-1251 byte's character, or its invalid-byte stand-in.
    std::vector<char32_t> m_cp1251;
    // A buffer's worth of characters, decoded before they join the line.
    std::vector<char32_t> m_chars;
};

// One record of an input: its fields, the line it begins on, and what is
// wrong with it, if anything (it is then left out).
struct ImportRecord
{
    size_t line = 0;
    std::vector<std::u32string> fields;
    std::string problem;
};

// Gives an input's records one by one.
class RecordReader
{
public:
    virtual ~RecordReader() = default;
    // The next record; false at the end of the input.
    virtual bool Next(ImportRecord& record) = 0;
    // Whether reading the input failed on the way.
    virtual bool Failed() const = 0;
    // What is wrong with an input that was read in spite of damage, told
    // once; empty when nothing is.
    virtual std::string Damage() const { return std::string(); }
    // Records of the damaged part left out without a report of their own.
    virtual size_t Unread() const { return 0; }
    // The line a NUL byte stopped the input at; 0 when none did.
    virtual size_t NulLine() const { return 0; }
    // The character that separates the term from the translation in the
    // records read so far; 0 where the input has no such character.
    virtual char32_t Separator() const { return 0; }
};

// Text with columns separated by `separator` (a tab, or any character
// given), one record a line.
std::unique_ptr<RecordReader> MakeTsvReader(std::unique_ptr<TextInput> text, char32_t separator);
// CSV as spreadsheets write it: fields in double quotes may hold the
// separator, line breaks and doubled quotes. A zero `separator` is taken
// from the first line: a semicolon where it has more of them than commas
// (outside quotes), a comma otherwise.
std::unique_ptr<RecordReader> MakeCsvReader(std::unique_ptr<TextInput> text, char32_t separator);
// Anki's "Notes in Plain Text": its header lines (#separator:, #html:,
// #guid column:, #notetype column:, #deck column:, #tags column: and
// others) first, then the notes in CSV form, separated by `separator`
// (a tab where that is zero) unless the header names another. The columns
// the header names for the note's id, type, deck and tags are dropped, so
// that the first column is the note's first field; with HTML on (the
// default), tags and entities are turned into plain text.
std::unique_ptr<RecordReader> MakeAnkiReader(std::unique_ptr<TextInput> text, char32_t separator);

// Whether `size` bytes are valid UTF-8 throughout.
bool IsValidUtf8(const char* bytes, size_t size);

// UTF-8 bytes as characters, an invalid byte as its stand-in.
void Utf8ToChars(const std::string& bytes, std::u32string& text);

// The fields of `line` separated by `separator`, into `record`.
void SplitFields(const std::u32string& line, char32_t separator, ImportRecord& record);

// HTML as plain text: tags dropped (those that break lines become spaces),
// entities replaced by their characters, Anki's [sound:...] references
// dropped, and each run of white space (spaces, tabs, line breaks, no-break
// spaces) made one space, as a browser shows it.
std::u32string HtmlToText(const std::u32string& html);

// Whether the first line of the text is one of Anki's header lines.
bool LooksLikeAnkiExport(const wxString& path);

#endif
