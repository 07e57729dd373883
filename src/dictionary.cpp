#include "dictionary.h"

#include "names.h"
#include "settings.h"

#include <wx/crt.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <random>

DictionaryFile g_dictionary;

namespace {

// Each byte's character as the toolkit's Windows-1251 converter gives it;
// 0 marks a byte it cannot convert (only byte 0 itself converts to 0).
struct Cp1251Table
{
    std::array<wchar_t, 256> chars{};
    std::array<bool, 256> valid{};

    Cp1251Table()
    {
        wxCSConv converter(wxFONTENCODING_CP1251);
        for (int byte = 0; byte < 256; ++byte) {
            const char in = static_cast<char>(byte);
            wchar_t out[2] = {0, 0};
            valid[byte] = converter.ToWChar(out, 2, &in, 1) == 1;
            chars[byte] = out[0];
        }
    }
};

const Cp1251Table& Cp1251()
{
    static const Cp1251Table table;
    return table;
}

bool ReadWholeFile(const wxString& name, std::string& bytes)
{
    // Only a plain file: a folder cannot be read, a device such as /dev/zero
    // never ends and a pipe would block the card.
    wxStructStat info;
    if (wxStat(name, &info) != 0 || (info.st_mode & S_IFMT) != S_IFREG)
        return false;
    FILE* file = wxFopen(name, "rb");
    if (!file)
        return false;
    // The exact size up front: growing the buffer while reading would leave
    // up to twice the file's size in memory.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

bool DictionaryFile::Open(const wxString& name)
{
    Close();
    m_name = name;
    if (!ReadWholeFile(name, m_bytes)) {
        Close();
        return false;
    }

    // Line ends as a text file has them: "\r\n", "\n" or a lone "\r"; a line
    // end at the very end of the file starts no further line.
    const Cp1251Table& cp1251 = Cp1251();
    const char* const data = m_bytes.data();
    const size_t size = m_bytes.size();
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        if (!cp1251.valid[byte]) {
            Close();
            return false;
        }
        if (byte == '\n' || (byte == '\r' && (i + 1 == size || data[i + 1] != '\n')))
            ++lines;
    }
    const bool unterminated = size > 0 && data[size - 1] != '\n' && data[size - 1] != '\r';
    m_lineStarts.reserve(lines + (unterminated ? 1 : 0));

    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        if (data[i] == '\n' || data[i] == '\r') {
            m_lineStarts.push_back(start);
            start = i + 1;
        }
    }
    if (unterminated)
        m_lineStarts.push_back(start);

    m_opened = true;
    return true;
}

void DictionaryFile::Close()
{
    m_opened = false;
    std::string().swap(m_bytes);
    std::vector<size_t>().swap(m_lineStarts);
}

wxString DictionaryFile::GetLine(size_t index) const
{
    const size_t start = m_lineStarts[index];
    size_t end = start;
    while (end < m_bytes.size() && m_bytes[end] != '\n' && m_bytes[end] != '\r')
        ++end;
    const Cp1251Table& cp1251 = Cp1251();
    std::wstring line(end - start, L'\0');
    for (size_t i = start; i < end; ++i)
        line[i - start] = cp1251.chars[static_cast<unsigned char>(m_bytes[i])];
    return wxString(line);
}

bool LoadDictionary()
{
    if (g_dictionary.IsOpened())
        g_dictionary.Close();

    if (!g_dictionary.Open(g_settings.FileName)) {
        wxMessageBox("Cannot load dictionary file specified in configuration file.\n"
                     "Please specify existing non-empty dictionary file",
                     g_appTitle, wxOK);
        return false;
    }
    if (g_dictionary.GetLineCount() == 0) {
        wxMessageBox("Dictionary file specified in configuration file is empty.\n"
                     "Please specify existing non-empty dictionary file",
                     g_appTitle, wxOK);
        return false;
    }
    return true;
}

size_t RandomLineIndex(size_t count)
{
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{static_cast<unsigned>(std::time(nullptr)), device(), device()};
        return std::mt19937_64(seed);
    }();
    return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

wxString PickEntryLine(const DictionaryFile& dictionary)
{
    const size_t count = dictionary.GetLineCount();
    const wxString line = dictionary.GetLine(RandomLineIndex(count));
    return IsEntryLine(line) ? line : dictionary.GetLine(count - 1);
}

bool IsEntryLine(const wxString& line)
{
    return !line.empty() && line[0] != '#';
}

void SplitEntry(const wxString& line, wxString& term, wxString& translation)
{
    const size_t tab = line.find('\t');
    term = line.substr(0, tab);
    const wxString rest = tab == wxString::npos ? line : line.substr(tab + 1);
    translation = rest.substr(0, rest.find('\t'));
}
