// What the import tests share: running the tool in the test's process and
// the files it is given, dictd dictionaries among them.
#ifndef LEXARO_TESTS_IMPORT_FIXTURE_H
#define LEXARO_TESTS_IMPORT_FIXTURE_H

#include "import/import.h"

#include "common/test_files.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/utils.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Windows-1251 words.
const std::string PRIVET = "\xEF\xF0\xE8\xE2\xE5\xF2"; // привет
const std::string IGRA = "\xC8\xE3\xF0\xE0";           // Игра
const std::string MIR = "\xEC\xE8\xF0";                // мир

const std::string UTF8_MARK = "\xEF\xBB\xBF";
const wxString CP1251_OUTPUT[] = {"--output-encoding", "windows-1251"};

struct Result
{
    int status;
    std::string out;
    std::string err;
};

inline Result Import(const std::vector<wxString>& args)
{
    std::ostringstream out, err;
    const int status = RunImport(args, out, err);
    return {status, out.str(), err.str()};
}

// The dictionary the tool writes from the one input `name`: UTF-8's
// byte-order mark unless it is written in Windows-1251, the comment line
// naming the input, then the lines, each with CR LF.
inline std::string Dictionary(const std::string& name, const std::vector<std::string>& lines,
                              bool windows1251 = false)
{
    std::string bytes =
        (windows1251 ? "" : UTF8_MARK) + "# Made by lexaro-import from " + name + "\r\n";
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The lines of `err`, without the program's name before each.
inline std::vector<std::string> Messages(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.rfind("lexaro-import: ", 0), 0u) << line;
        lines.push_back(line.substr(std::string("lexaro-import: ").size()));
    }
    return lines;
}

struct ConvertCase
{
    const char* what;
    std::string name;
    std::string input;
    std::vector<wxString> options;
    std::vector<std::string> lines;
    // The messages about lines, before the summary.
    std::vector<std::string> reports;
};

class ImportTest : public testing::Test
{
protected:
    // Converts `c.input`, written to the file `c.name` in HOME, into out.dat.
    void Expect(const ConvertCase& c)
    {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath(wxString::FromUTF8(c.name)), c.input);
        ExpectConversion(c.name, c.options, c.lines, c.reports);
    }

    // Converts the input `name` in HOME into out.dat and expects `lines`,
    // the `reports` about its lines, and the exit status that follows from
    // them; returns the summary.
    std::string ExpectConversion(const std::string& name, const std::vector<wxString>& options,
                                 const std::vector<std::string>& lines,
                                 const std::vector<std::string>& reports)
    {
        const wxString input = HomePath(wxString::FromUTF8(name));
        // A fresh output each time: a run with no pair keeps one already there.
        if (wxFileExists(HomePath("out.dat")))
            wxRemoveFile(HomePath("out.dat"));
        std::vector<wxString> args = options;
        args.insert(args.end(), {input, "-o", HomePath("out.dat")});
        const Result result = Import(args);
        std::vector<std::string> found;
        const std::string prefix = input.utf8_string() + ":";
        const std::vector<std::string> messages = Messages(result.err);
        for (const std::string& message : messages) {
            if (message.rfind(prefix, 0) == 0)
                found.push_back(message.substr(prefix.size()));
        }
        EXPECT_EQ(found, reports);
        const bool leftOut = std::any_of(found.begin(), found.end(), [](const std::string& r) {
            return r.find(": left out: ") != std::string::npos;
        });
        EXPECT_EQ(result.status, leftOut || lines.empty() ? 1 : 0) << result.err;
        const auto given = std::find(options.begin(), options.end(), "--output-encoding");
        const bool windows1251 = given != options.end() && given + 1 != options.end()
                                 && (given[1] == "windows-1251" || given[1] == "cp1251");
        EXPECT_EQ(ReadBytes(HomePath("out.dat")), Dictionary(name, lines, windows1251));
        return messages.empty() ? "" : messages.back();
    }
};

// Bytes with zeros among them.
template <size_t N>
inline std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

inline std::string Base64(uint64_t value)
{
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string digits;
    do {
        digits.insert(digits.begin(), DIGITS[value % 64]);
        value /= 64;
    } while (value > 0);
    return digits;
}

// A dictd dictionary of `articles` (headword in the index, article): its
// .index text and its .dict bytes.
inline void MakeDictd(const std::vector<std::pair<std::string, std::string>>& articles,
                      std::string& index, std::string& dict)
{
    for (const auto& [headword, article] : articles) {
        index += headword + "\t" + Base64(dict.size()) + "\t" + Base64(article.size()) + "\n";
        dict += article;
    }
}

// Deflates `data` with zlib, raw (-15 window bits) or as gzip (31), ending
// it with `flush`.
inline std::string Deflate(z_stream& stream, const std::string& data, int flush)
{
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(deflate(&stream, flush), Z_STREAM_ERROR);
    out.resize(out.size() - stream.avail_out);
    return out;
}

inline void PutShort(std::string& out, size_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

// A dictzip file: gzip whose header lists chunks of `chunkLength` bytes,
// each deflated so that it can be inflated alone.
inline std::string Dictzip(const std::string& data, size_t chunkLength)
{
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::string> chunks;
    for (size_t at = 0; at < data.size(); at += chunkLength) {
        const bool last = at + chunkLength >= data.size();
        chunks.push_back(
            Deflate(stream, data.substr(at, chunkLength), last ? Z_FINISH : Z_FULL_FLUSH));
    }
    deflateEnd(&stream);
    std::string extra = "RA";
    PutShort(extra, 6 + 2 * chunks.size());
    PutShort(extra, 1);
    PutShort(extra, chunkLength);
    PutShort(extra, chunks.size());
    for (const std::string& chunk : chunks)
        PutShort(extra, chunk.size());
    // Magic, deflate, FEXTRA and FNAME, no time, best compression, Unix.
    std::string file("\x1F\x8B\x08\x0C\0\0\0\0\x02\x03", 10);
    PutShort(file, extra.size());
    file += extra + "x.dict" + std::string(1, '\0');
    for (const std::string& chunk : chunks)
        file += chunk;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>(crc >> (8 * i) & 0xFF);
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>(data.size() >> (8 * i) & 0xFF);
    return file;
}

inline std::string Gzip(const std::string& data)
{
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    const std::string out = Deflate(stream, data, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// Articles as FreeDict writes them, and the pairs made of them.
const std::vector<std::pair<std::string, std::string>> FREEDICT = {
    {"00databaseinfo", "Some dictionary\n\nabout it\n"},
    {"abc", "ABC /eibiːsiː/\n\xD0\xB0\xD0\xB7\xD0\xB1\xD1\x83\xD0\xBA\xD0\xB0, "
            "\xD0\xB0\xD0\xBB\xD1\x84\xD0\xB0\xD0\xB2\xD0\xB8\xD1\x82\n"},
    {"adams apple", "Adam's apple /ədɑːmzæpl/\n\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x8B\xD0\xBA\n"},
    {"american", "American /əmerikən/\n1. \xD0\xB0\xD0\xBC\n2. \xD0\xB1\xD0\xB2\n"},
    {"cat", "cat <n>\n\n{Katze} <fem, n, sg>\n  see: dog\n"},
    {"nothing", "nothing /ˈnʌθɪŋ/\n\n"},
    {"word", "an article without its headword\nsecond line\n"},
};
const std::vector<std::string> FREEDICT_PAIRS = {
    "ABC\tазбука, алфавит",
    "Adam's apple\tкадык",
    "American\tам",
    "cat\tKatze",
    "word\tan article without its headword",
};
const std::vector<std::string> FREEDICT_REPORTS = {"6: left out: the article has no definition"};

#endif
