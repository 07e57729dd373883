// The configuration file read by its acceptance rules, and written back
// with its lines in place.

#include "card/settings.h"

#include "card/hotkeys.h"
#include "core/names.h"
#include "core/system.h"
#include "core/text.h"

#include <wx/accel.h>
#include <wx/convauto.h>
#include <wx/display.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

SettingsData g_settings;

const GlobalKeySetting GLOBAL_KEY_SETTINGS[GLOBAL_KEY_COUNT] = {
    {"ShowHide", &SettingsData::KeyShowHide},
    {"Next", &SettingsData::KeyNext},
    {"Known", &SettingsData::KeyKnown},
    {"Again", &SettingsData::KeyAgain},
};

GlobalKeyTexts GlobalKeysOf(const SettingsData& settings)
{
    GlobalKeyTexts keys;
    for (int i = 0; i < GLOBAL_KEY_COUNT; ++i)
        keys[i] = settings.*GLOBAL_KEY_SETTINGS[i].field;
    return keys;
}

SettingsData::SettingsData()
    : FileName("default.dat"),
      TermFont("Arial bold italic 14"),
      TranslationFont("Arial bold 12"),
      PosX(-1),
      PosY(-1),
      Width(250),
      Height(75),
      TimerInterval(2000),
      ShowType(0),
      LearnFromMarks(true)
{
    TermColor.Set("#0000FF");
    TranslationColor.Set("#FF0000");
    BackColor.Set("#FFFF00");
    BorderColor.Set("#000000");
}

namespace {

// The configuration file's reading. The toolkit takes a UTF-8 sequence for
// a code beyond U+10FFFF (F4 90 80 80 and above) for one character, and
// where wchar_t is UTF-16 it leaves that character unset, to whatever the
// memory held. Such a sequence reads as U+FFFD, the replacement character,
// on every platform: what a save writes for it anyway.
class ConfigReadConv : public wxConvAuto
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                   size_t srcLen = wxNO_LEN) const override
    {
        const size_t length = srcLen == wxNO_LEN ? std::strlen(src) : srcLen;
        switch (DetectBOM(src, length)) {
        case wxBOM_UTF16BE:
        case wxBOM_UTF16LE:
        case wxBOM_UTF32BE:
        case wxBOM_UTF32LE:
            return wxConvAuto::ToWChar(dst, dstLen, src, srcLen);
        default:
            break;
        }
        std::string text(src, length);
        // Matched byte by byte rather than decoded: DecodeUtf8 refuses such
        // a sequence, where what counts is that the toolkit takes it.
        for (size_t i = 0; i + 3 < text.size(); ++i) {
            const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
            const bool beyond = byte(i) == 0xF4 && 0x90 <= byte(i + 1) && byte(i + 1) <= 0xBF
                                && IsUtf8Continuation(byte(i + 2))
                                && IsUtf8Continuation(byte(i + 3));
            if (beyond)
                text.replace(i, 4, "\xEF\xBF\xBD");
        }
        return wxConvAuto::ToWChar(dst, dstLen, text.c_str(),
                                   srcLen == wxNO_LEN ? wxNO_LEN : text.size());
    }

    wxMBConv* Clone() const override { return new ConfigReadConv; }
};

std::unique_ptr<wxFileConfig> OpenConfig()
{
    return std::make_unique<wxFileConfig>(g_appTitle, g_vendorName, wxString(), wxString(),
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                          ConfigReadConv());
}

// A line of the configuration file as it can be written. The toolkit reads
// a damaged disk's NUL characters, and the UTF-8 forms of halves of UTF-16
// pairs, as characters, but its save writes each line only up to its first
// zero byte, which costs the line its end and joins the next line to it,
// and drops a line that holds a character UTF-8 has no code for, which
// would move the entries of a group whose header goes into the group
// before. A line is written as far as the toolkit reads it, up to a NUL,
// with its end; such a character, and any code beyond U+10FFFF, becomes
// U+FFFD, the replacement character.
std::wstring WritableLine(const wchar_t* text, size_t length)
{
    const wchar_t* const end = text + length;
    const wchar_t* const nul = std::find(text, end, L'\0');
    // A line's own text holds no line-end character.
    const wchar_t* lineEnd = end;
    while (lineEnd > nul && (lineEnd[-1] == L'\n' || lineEnd[-1] == L'\r'))
        --lineEnd;
    std::wstring line = std::wstring(text, nul) + std::wstring(lineEnd, end);
    for (size_t i = 0; i < line.size(); ++i) {
        const auto code = static_cast<uint32_t>(line[i]);
        const bool highHalf = IsHighSurrogate(code);
        const bool lowHalf = IsLowSurrogate(code);
        if constexpr (sizeof(wchar_t) == 2) {
            // Where wchar_t is UTF-16, a high half followed by a low half is a pair.
            const bool pair = highHalf && i + 1 < line.size()
                              && IsLowSurrogate(static_cast<uint32_t>(line[i + 1]));
            if (pair) {
                ++i;
                continue;
            }
        }
        if (code > 0x10FFFF || highHalf || lowHalf)
            line[i] = static_cast<wchar_t>(0xFFFD);
    }
    return line;
}

// The configuration file's text as the toolkit's save writes it, in UTF-8,
// each line as it can be written.
class ConfigTextConv : public wxMBConvStrictUTF8
{
public:
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        // A text without a length ends at its NUL, which is written too.
        const bool terminated = srcLen == wxNO_LEN;
        std::wstring line = WritableLine(src, terminated ? std::wcslen(src) : srcLen);
        if (terminated)
            line += L'\0';
        return wxMBConvStrictUTF8::FromWChar(dst, dstLen, line.data(), line.size());
    }

    wxMBConv* Clone() const override { return new ConfigTextConv; }
};

// The configuration file's text for what `config` holds.
std::string ConfigText(wxFileConfig& config)
{
    wxMemoryOutputStream text;
    config.Save(text, ConfigTextConv());
    std::string bytes(text.GetLength(), '\0');
    if (!bytes.empty())
        text.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// Whether every key of `record` reads back from the text `bytes`, read as
// the next start reads the file, with the value `record` gives it.
bool ReadsBack(const std::string& bytes, wxFileConfig& record)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    const wxFileConfig text(in, ConfigReadConv());
    wxString group, entry;
    long groupIndex, entryIndex;
    for (bool moreGroups = record.GetFirstGroup(group, groupIndex); moreGroups;
         moreGroups = record.GetNextGroup(group, groupIndex)) {
        record.SetPath("/" + group);
        for (bool more = record.GetFirstEntry(entry, entryIndex); more;
             more = record.GetNextEntry(entry, entryIndex)) {
            wxString value;
            if (!text.Read("/" + group + "/" + entry, &value) || value != record.Read(entry, ""))
                return false;
        }
        record.SetPath("/");
    }
    return true;
}

bool InRange(long value, long low, long high)
{
    return low <= value && value <= high;
}

// Accepts an integer key only inside [low, high].
void ReadInt(const wxConfigBase& config, const wxString& key, long low, long high, int& field)
{
    long value;
    config.Read(key, &value, static_cast<long>(field));
    if (InRange(value, low, high))
        field = static_cast<int>(value);
}

// A position outside [0, extent - size] is centred on the display instead.
void ReadPosition(const wxConfigBase& config, const wxString& key, int extent, int size, int& field)
{
    long value;
    config.Read(key, &value, static_cast<long>(field));
    const long room = static_cast<long>(extent) - size;
    if (value < 0 || value > room)
        value = room / 2;
    field = static_cast<int>(value);
}

// An empty text leaves the field as it is.
void ReadFont(const wxConfigBase& config, const wxString& key, wxString& field)
{
    wxString text;
    config.Read(key, &text, field);
    if (!text.empty())
        field = text;
}

// A key that reads as 0 is off, anything else that is there is on.
void ReadSwitch(const wxConfigBase& config, const wxString& key, bool& field)
{
    long value;
    if (config.Read(key, &value))
        field = value != 0;
    else if (config.HasEntry(key))
        field = true;
}

// An empty text is no key; a text that names no key the card takes, or one
// an earlier command has, leaves the field as it is.
void ReadGlobalKeys(const wxConfigBase& config, SettingsData& settings)
{
    for (int i = 0; i < GLOBAL_KEY_COUNT; ++i) {
        wxString& field = settings.*GLOBAL_KEY_SETTINGS[i].field;
        wxString text, key;
        if (!config.Read(wxString("Keys/") + GLOBAL_KEY_SETTINGS[i].entry, &text))
            continue;
        if (text.empty()) {
            field.clear();
            continue;
        }
        if (!ParseGlobalKey(text, key))
            continue;
        bool earlier = false;
        for (int j = 0; j < i; ++j)
            earlier = earlier || settings.*GLOBAL_KEY_SETTINGS[j].field == key;
        if (!earlier)
            field = key;
    }
}

void ReadColour(const wxConfigBase& config, const wxString& key, wxColour& colour)
{
    wxString text;
    config.Read(key, &text, colour.GetAsString(wxC2S_HTML_SYNTAX));
    if (!text.empty())
        SetColourFromText(colour, text);
}

} // namespace

wxString FontDescription(const wxFont& font)
{
    return font.IsOk() ? font.GetNativeFontInfoUserDesc() : wxString();
}

bool ParseGlobalKey(const wxString& text, wxString& key)
{
    // The toolkit logs why a text is no key: it is told no further.
    wxLogNull noLog;
    wxAcceleratorEntry entry;
    if (!entry.FromString(text) || !IsGlobalKey(entry))
        return false;
    key = entry.ToRawString();
    return true;
}

bool SetColourFromText(wxColour& colour, const wxString& text)
{
    if (text.StartsWith("#")) {
        const wxString digits = text.Mid(1);
        if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != wxString::npos)
            return false;
    }
    wxColour parsed;
    if (!parsed.Set(text))
        return false;
    // The toolkit also reads finer channels and transparency ("#rrrgggbbb",
    // "rgba(...)"), which the configuration file does not keep: the colour
    // is taken as a save writes it, so that the next start shows the same.
    colour = wxColour(parsed.Red(), parsed.Green(), parsed.Blue());
    return true;
}

void ReadSettings(const wxConfigBase& config, const wxSize& display, SettingsData& settings)
{
    wxString fileName;
    config.Read("General/FileName", &fileName, settings.FileName);
    if (wxFile::Exists(fileName))
        settings.FileName = fileName;

    ReadInt(config, "General/ShowType", 0, SHOW_METHOD_COUNT - 1, settings.ShowType);
    ReadInt(config, "General/TimerInterval", 1000, 30000, settings.TimerInterval);
    ReadSwitch(config, "General/LearnFromMarks", settings.LearnFromMarks);

    ReadFont(config, "Fonts/TermFont", settings.TermFont);
    ReadFont(config, "Fonts/TranslationFont", settings.TranslationFont);

    ReadColour(config, "Colors/TermColor", settings.TermColor);
    ReadColour(config, "Colors/TranslationColor", settings.TranslationColor);
    ReadColour(config, "Colors/BackColor", settings.BackColor);
    ReadColour(config, "Colors/BorderColor", settings.BorderColor);

    // The position checks use the size accepted just before them.
    ReadInt(config, "Window/Width", 50, display.GetWidth(), settings.Width);
    ReadInt(config, "Window/Height", 25, display.GetHeight(), settings.Height);
    ReadPosition(config, "Window/PosX", display.GetWidth(), settings.Width, settings.PosX);
    ReadPosition(config, "Window/PosY", display.GetHeight(), settings.Height, settings.PosY);

    ReadGlobalKeys(config, settings);
}

void NormaliseFonts(SettingsData& settings)
{
    // One font serves both fields, so that a text the toolkit cannot parse
    // leaves the font as it was and the field takes its description: empty
    // for the term's, the term's for the translation's.
    wxFont font;
    for (wxString* field : {&settings.TermFont, &settings.TranslationFont}) {
        font.SetNativeFontInfoUserDesc(*field);
        *field = FontDescription(font);
    }
}

void WriteSettings(wxConfigBase& config, const SettingsData& settings)
{
    config.Write("General/FileName", settings.FileName);
    config.Write("General/ShowType", static_cast<long>(settings.ShowType));
    config.Write("General/TimerInterval", static_cast<long>(settings.TimerInterval));
    config.Write("General/LearnFromMarks", settings.LearnFromMarks ? 1L : 0L);
    config.Write("Fonts/TermFont", settings.TermFont);
    config.Write("Fonts/TranslationFont", settings.TranslationFont);
    config.Write("Colors/TermColor", settings.TermColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Colors/TranslationColor",
                 settings.TranslationColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Colors/BackColor", settings.BackColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Colors/BorderColor", settings.BorderColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Window/PosX", static_cast<long>(settings.PosX));
    config.Write("Window/PosY", static_cast<long>(settings.PosY));
    config.Write("Window/Width", static_cast<long>(settings.Width));
    config.Write("Window/Height", static_cast<long>(settings.Height));
    // Where the desktop has no such keys, the file stays without them.
    if (HasGlobalKeys()) {
        for (const GlobalKeySetting& key : GLOBAL_KEY_SETTINGS)
            config.Write(wxString("Keys/") + key.entry, settings.*key.field);
    }
}

void LoadSettings()
{
    std::unique_ptr<wxFileConfig> config;
    {
        // A damaged file falls back to the defaults; the toolkit's own
        // complaints about its lines would only add error windows.
        wxLogNull noLog;
        config = OpenConfig();
    }
    ReadSettings(*config, wxDisplay(0u).GetGeometry().GetSize(), g_settings);
}

bool SaveSettings(wxString& error)
{
    // The card is closing: a failure is told by the caller, once, and the
    // toolkit's own complaints would only add windows that hold up the end.
    wxLogNull noLog;

    // The same store as the load's, so that the lines of the file and of the
    // system-wide file stay where they are; its text is written out here,
    // in one step, instead of by the toolkit.
    std::unique_ptr<wxFileConfig> config = OpenConfig();
    config->DisableAutoSave();
    WriteSettings(*config, g_settings);
    std::string bytes = ConfigText(*config);

    // A damaged or hand-edited file can hold lines the toolkit keeps but
    // reads otherwise once a save has added to them ("!key" beside "key" is
    // two entries of one name, read by turns): where the text would not give
    // back every setting as written, the file is written afresh, the
    // settings alone.
    wxMemoryInputStream none(nullptr, 0);
    wxFileConfig record(none);
    WriteSettings(record, g_settings);
    if (!ReadsBack(bytes, record))
        bytes = ConfigText(record);
    return ReplaceFileContents(ConfigFilePath(), bytes, error);
}

wxString ConfigFilePath()
{
    return wxFileConfig::GetLocalFileName(g_appTitle);
}
