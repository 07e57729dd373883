/*
 * Tests how the card's settings are read, checked, normalised and saved. Some tests feed
 * configuration text straight to ReadSettings and look at a local SettingsData; the others go
 * through the file at ConfigPath() and the shared g_settings, with LoadSettings and SaveSettings.
 * Fonts are compared in the toolkit's own wording, so NormaliseFonts has to run after a read and
 * before such a comparison. The save tests reset g_settings before loading again, so that what
 * they compare comes from the file. The last tests check which files a failed or completed save
 * leaves in the home folder.
 */
#include "card/test_util.h"

#include "card/hotkeys.h"
#include "card/settings.h"
#include "core/system.h"

#include <wx/dir.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/sstream.h>

#ifdef __UNIX__
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <random>
#include <vector>

namespace {

// LoadSettings takes no display size, so tests that go through it have to work out the centred
// position from the real screen.
wxSize PrimaryDisplay()
{
    return wxDisplay(0u).GetGeometry().GetSize();
}

// A value as the configuration file holds it: the toolkit escapes backslashes.
wxString Escaped(const wxString& value)
{
    // Replace changes the string in place, hence the copy. A path without backslashes comes back
    // as it was, so the same call serves Unix and Windows paths.
    wxString escaped = value;
    escaped.Replace("\\", "\\\\");
    return escaped;
}

// Sends a description through wxFont and back through FontDescription, so that expected values
// carry whatever wording this platform's toolkit gives the font. A description the toolkit refuses
// fails the test here, but the run goes on because the check is an EXPECT.
wxString Normalised(const wxString& description)
{
    wxFont font;
    EXPECT_TRUE(font.SetNativeFontInfoUserDesc(description)) << description;
    return FontDescription(font);
}

// Parses the text from memory, without a file on disk, and starts from a default SettingsData, so
// a rejected value shows up as the default. The odd display width makes centring round down: (1025
// - 250) / 2 gives 387.
SettingsData ReadFrom(const wxString& text, const wxSize& display = wxSize(1025, 800))
{
    wxStringInputStream in(text);
    wxFileConfig config(in);
    SettingsData settings;
    ReadSettings(config, display, settings);
    NormaliseFonts(settings);
    return settings;
}

// Tests assign g_settings and leave it changed, so ResetGlobals runs on both sides of each one and
// no test depends on the order they run in.
class SettingsTest : public testing::Test
{
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
};

} // namespace

TEST_F(SettingsTest, WithoutConfigurationFileTheDefaultsStandAndTheCardIsCentred)
{
    LoadSettings();
    // The defaults are plain descriptions such as "Arial bold 12"; they match the Normalised()
    // texts below once they have been through the toolkit too.
    NormaliseFonts(g_settings);
    const wxSize display = PrimaryDisplay();
    EXPECT_EQ(g_settings.FileName, "default.dat");
    EXPECT_EQ(g_settings.ShowType, 0);
    EXPECT_EQ(g_settings.TimerInterval, 2000);
    EXPECT_EQ(g_settings.TermFont, Normalised("Arial bold italic 14"));
    EXPECT_EQ(g_settings.TranslationFont, Normalised("Arial bold 12"));
    EXPECT_EQ(g_settings.TermColor, wxColour(0, 0, 255));
    EXPECT_EQ(g_settings.TranslationColor, wxColour(255, 0, 0));
    EXPECT_EQ(g_settings.BackColor, wxColour(255, 255, 0));
    EXPECT_EQ(g_settings.BorderColor, wxColour(0, 0, 0));
    EXPECT_EQ(g_settings.Width, 250);
    EXPECT_EQ(g_settings.Height, 75);
    // Integer division, as in the cases with a fixed display: a screen 1920 wide gives (1920 -
    // 250) / 2 = 835.
    EXPECT_EQ(g_settings.PosX, (display.x - 250) / 2);
    EXPECT_EQ(g_settings.PosY, (display.y - 75) / 2);
    EXPECT_FALSE(FileExists(ConfigPath())) << "loading must not write the file";
}

// One row of the table below: a configuration text, the setting to look at and the value it must
// have after the read.
struct IntegerCase
{
    const char* entries; // configuration text
    // A pointer to member, so that a single table and a single loop can check different int fields
    // of SettingsData.
    int SettingsData::*field;
    int expected;
};

// The display is 1025 x 800 in these cases.
const IntegerCase INTEGER_CASES[] = {
    {"[General]\nShowType=6\n", &SettingsData::ShowType, 6},
    {"[General]\nShowType=0\n", &SettingsData::ShowType, 0},
    {"[General]\nShowType=7\n", &SettingsData::ShowType, 0},
    {"[General]\nShowType=-1\n", &SettingsData::ShowType, 0},
    {"[General]\nShowType=three\n", &SettingsData::ShowType, 0},
    {"[General]\nShowType=4294967300\n", &SettingsData::ShowType, 0},
    {"[General]\nTimerInterval=1000\n", &SettingsData::TimerInterval, 1000},
    {"[General]\nTimerInterval=30000\n", &SettingsData::TimerInterval, 30000},
    {"[General]\nTimerInterval=999\n", &SettingsData::TimerInterval, 2000},
    {"[General]\nTimerInterval=30001\n", &SettingsData::TimerInterval, 2000},
    {"[General]\nTimerInterval=99999999999999999999\n", &SettingsData::TimerInterval, 2000},
    {"[General]\nTimerInterval=-99999999999999999999\n", &SettingsData::TimerInterval, 2000},
    {"[General]\nTimerInterval=\n", &SettingsData::TimerInterval, 2000},
    {"[Window]\nWidth=50\n", &SettingsData::Width, 50},
    {"[Window]\nWidth=1025\n", &SettingsData::Width, 1025},
    {"[Window]\nWidth=49\n", &SettingsData::Width, 250},
    {"[Window]\nWidth=1026\n", &SettingsData::Width, 250},
    {"[Window]\nHeight=25\n", &SettingsData::Height, 25},
    {"[Window]\nHeight=800\n", &SettingsData::Height, 800},
    {"[Window]\nHeight=24\n", &SettingsData::Height, 75},
    {"[Window]\nHeight=801\n", &SettingsData::Height, 75},
    {"[Window]\nPosX=-1\n", &SettingsData::PosX, 387},
    {"[Window]\nPosX=0\n", &SettingsData::PosX, 0},
    {"[Window]\nPosX=775\n", &SettingsData::PosX, 775},
    {"[Window]\nPosX=776\n", &SettingsData::PosX, 387},
    // Saved on a second display to the right of the primary one.
    {"[Window]\nPosX=1500\n", &SettingsData::PosX, 387},
    {"[Window]\nPosX=4294967296\n", &SettingsData::PosX, 387},
    {"[Window]\nPosX=99999999999999999999\n", &SettingsData::PosX, 387},
    {"[Window]\nWidth=1000\nPosX=25\n", &SettingsData::PosX, 25},
    {"[Window]\nWidth=1000\nPosX=26\n", &SettingsData::PosX, 12},
    // A rejected width leaves 250 for the position test.
    {"[Window]\nWidth=2000\nPosX=775\n", &SettingsData::PosX, 775},
    {"[Window]\nPosY=725\n", &SettingsData::PosY, 725},
    {"[Window]\nPosY=726\n", &SettingsData::PosY, 362},
    {"[Window]\nHeight=100\nPosY=701\n", &SettingsData::PosY, 350},
    {"[Window]\nPosY=-5\n", &SettingsData::PosY, 362},
    // Overflowing and negative values in every numeric key.
    {"[General]\nShowType=-99999999999999999999\n", &SettingsData::ShowType, 0},
    {"[General]\nTimerInterval=-2000\n", &SettingsData::TimerInterval, 2000},
    {"[General]\nTimerInterval=4294969296\n", &SettingsData::TimerInterval, 2000},
    {"[Window]\nWidth=-250\n", &SettingsData::Width, 250},
    {"[Window]\nWidth=18446744073709551866\n", &SettingsData::Width, 250},
    {"[Window]\nHeight=-75\n", &SettingsData::Height, 75},
    {"[Window]\nHeight=4294967371\n", &SettingsData::Height, 75},
    {"[Window]\nPosX=-4294967296\n", &SettingsData::PosX, 387},
    {"[Window]\nPosY=99999999999999999999\n", &SettingsData::PosY, 362},
    {"[Window]\nPosY=-99999999999999999999\n", &SettingsData::PosY, 362},
};

// Limits are inclusive, with a row on each side of them: 1000 and 30000 are taken for the timer,
// 999 and 30001 are not. A position must leave the whole card on the display, so width 1000 allows
// PosX up to 1025 - 1000 = 25, and 26 falls back to the centre, 12. Numbers too large for an int
// must be refused, not cut down: 4294967300 is 2^32 + 4 and would otherwise pass as ShowType 4,
// just as 4294967296 would pass as PosX 0.
TEST_F(SettingsTest, IntegerValuesAreAcceptedOnlyInsideTheirRanges)
{
    for (const IntegerCase& c : INTEGER_CASES) {
        // Each row gets a fresh read, so a value accepted in one row can't hide a rejection in the
        // next.
        const SettingsData settings = ReadFrom(c.entries);
        // The member access c.field binds tighter than .*, so this reads the field of settings
        // that the row points to.
        EXPECT_EQ(settings.*c.field, c.expected) << c.entries;
    }
}

// A colour text as it stands in the file and the colour TermColor must have afterwards.
struct ColourCase
{
    const char* text;
    wxColour expected;
};

// Each text is read as TermColor over the default blue, so blue after the read means the text was
// refused. Channels outside 0 to 255 are clamped, not refused: rgb(300,-5,20) becomes 255, 0, 20.
// The alpha of an rgba text is dropped, as the expected colour is opaque.
TEST_F(SettingsTest, ColourTextsTheToolkitAcceptsReplaceTheColourOthersLeaveIt)
{
    const ColourCase cases[] = {
        // Accepted, as the toolkit reads them.
        {"#00FF00", wxColour(0, 255, 0)},
        {"#00ff80", wxColour(0, 255, 128)},
        {"white", wxColour(255, 255, 255)},
        {"rgb(10, 20, 30)", wxColour(10, 20, 30)},
        {"rgb(300,-5,20)", wxColour(255, 0, 20)},
    // Taken as the file keeps them: 8-bit channels, opaque.
#ifdef __WXGTK__
        // GTK also reads 12-bit channels; Windows' toolkit does not.
        {"#0F00FF0A0", wxColour(15, 15, 10)},
#endif
        {"rgba(10, 20, 30, 0.5)", wxColour(10, 20, 30)},
        // Rejected: the colour stays blue.
        {"#", wxColour(0, 0, 255)},
        {"#12zz56", wxColour(0, 0, 255)},
        {"#GGGGGG", wxColour(0, 0, 255)},
        {"#12345", wxColour(0, 0, 255)},
        {"no such colour", wxColour(0, 0, 255)},
        {"rgb(1,2)", wxColour(0, 0, 255)},
        {"", wxColour(0, 0, 255)},
    };
    for (const ColourCase& c : cases) {
        // The leading wxString makes + join strings; two plain char pointers could not be added.
        const SettingsData settings = ReadFrom(wxString("[Colors]\nTermColor=") + c.text + "\n");
        EXPECT_EQ(settings.TermColor, c.expected) << c.text;
        EXPECT_EQ(settings.BackColor, wxColour(255, 255, 0)) << "other colours untouched";
    }
}

// Covers both ways a font can go: an empty entry in the file leaves the default in place, and a
// description that can't be parsed is replaced during normalising.
TEST_F(SettingsTest, FontTextsComeBackInTheToolkitsOwnWording)
{
    SettingsData settings = ReadFrom("[Fonts]\nTermFont=\nTranslationFont=serif 20\n");
    EXPECT_EQ(settings.TermFont, Normalised("Arial bold italic 14"));
    EXPECT_EQ(settings.TranslationFont, Normalised("serif 20"));
    // Rules out that the comparison above holds merely because both texts are empty.
    EXPECT_FALSE(settings.TranslationFont.empty());

    // A text the toolkit cannot parse: the term font ends empty and the
    // translation font takes the term font's description.
    wxStringInputStream in("");
    wxFileConfig empty(in);
    settings = SettingsData();
    // The fields are cleared by hand because an empty entry in a file would leave the defaults
    // standing, as the first read shows.
    settings.TermFont.clear();
    settings.TranslationFont.clear();
    ReadSettings(empty, wxSize(1025, 800), settings);
    NormaliseFonts(settings);
    EXPECT_EQ(settings.TermFont, "");
    EXPECT_EQ(settings.TranslationFont, "");

    // Now the term font keeps its default and the translation font alone is cleared, which shows
    // the fallback with a usable description to borrow.
    settings = SettingsData();
    settings.TranslationFont.clear();
    ReadSettings(empty, wxSize(1025, 800), settings);
    NormaliseFonts(settings);
    EXPECT_EQ(settings.TranslationFont, settings.TermFont);
    EXPECT_EQ(settings.TermFont, Normalised("Arial bold italic 14"));
}

#ifdef __WXMSW__
// The fallback works in one direction. A refused translation font takes the term font's
// description, while a refused term font stays empty even when the translation font is good.
TEST_F(SettingsTest, AFontTextNamingAnUnknownFamilyIsRejected)
{
    // Windows reads the descriptions itself and rejects a family word it
    // does not know, where GTK would take any text for some font.
    wxFont font;
    // Checks the toolkit's own refusal first, since the expectations below rest on it.
    EXPECT_FALSE(font.SetNativeFontInfoUserDesc("Foo family 12"));

    SettingsData settings = ReadFrom("[Fonts]\nTermFont=Foo family 12\n");
    EXPECT_EQ(settings.TermFont, "");
    EXPECT_EQ(settings.TranslationFont, Normalised("Arial bold 12"));

    settings = ReadFrom("[Fonts]\nTermFont=Foo family 12\nTranslationFont=Bar family 9\n");
    EXPECT_EQ(settings.TermFont, "");
    EXPECT_EQ(settings.TranslationFont, "");

    settings = ReadFrom("[Fonts]\nTranslationFont=Foo family bold 12\n");
    EXPECT_EQ(settings.TermFont, Normalised("Arial bold italic 14"));
    EXPECT_EQ(settings.TranslationFont, settings.TermFont);
}
#endif

// The name in the file is checked against the disk while it is read; a name that fails the check
// leaves the default "default.dat".
TEST_F(SettingsTest, TheDictionaryPathIsTakenOnlyWhenItNamesAnExistingFile)
{
    // Must exist before the first read, or the accepted cases would fall back to the default as
    // well.
    WriteBytes(HomePath("words.dat"), "a\tb\n");
    EXPECT_EQ(ReadFrom("[General]\nFileName=" + Escaped(HomePath("words.dat")) + "\n").FileName,
              HomePath("words.dat"));
    // The toolkit expands environment variables in the value.
    EXPECT_EQ(ReadFrom("[General]\nFileName=$HOME/words.dat\n").FileName, HomePath("words.dat"));
    // The folder exists but the file doesn't, so a well-formed path alone is not enough.
    EXPECT_EQ(ReadFrom("[General]\nFileName=" + Escaped(HomePath("missing.dat")) + "\n").FileName,
              "default.dat");
    // The home folder does exist, so this row shows that a folder is not taken for a file.
    EXPECT_EQ(ReadFrom("[General]\nFileName=" + Escaped(wxGetHomeDir()) + "\n").FileName,
              "default.dat");
    // wxString takes the character first and the count second. A name of 5000 characters is longer
    // than common file systems allow, and must count as a missing file.
    EXPECT_EQ(ReadFrom("[General]\nFileName=/" + wxString('x', 5000) + "\n").FileName,
              "default.dat");
}

// Gives the settings values that differ from the defaults, compares the saved file byte for byte,
// then loads it into fresh settings. A change to the order or spelling of a key breaks the text
// comparison even if loading still works.
TEST_F(SettingsTest, SavingANewFileWritesAllKeysInOrderAndLoadingReadsThemBack)
{
    WriteBytes(HomePath("words.dat"), "a\tb\n");
    // Has to be an existing file, as loading would otherwise put "default.dat" in its place.
    g_settings.FileName = HomePath("words.dat");
    g_settings.ShowType = 5;
    g_settings.TimerInterval = 7000;
    // Stored in the toolkit's wording already, so the text read back can be compared without
    // another NormaliseFonts.
    g_settings.TermFont = Normalised("serif 20");
    g_settings.TranslationFont = Normalised("monospace bold 9");
    g_settings.TermColor = wxColour(1, 2, 3);
    g_settings.TranslationColor = wxColour(0xAB, 0xCD, 0xEF);
    // Set by name to show that the file gets the hexadecimal form, #FFFFFF, and not the word.
    g_settings.BackColor.Set("white");
    g_settings.BorderColor = wxColour(9, 8, 7);
    // Loading checks position and size against the real display, so these stay small: the card
    // ends at 311 across and 102 down.
    g_settings.PosX = 11;
    g_settings.PosY = 12;
    g_settings.Width = 300;
    g_settings.Height = 90;
    g_settings.LearnFromMarks = false;
    // Written with the modifiers in the order the reader produces, Alt before Ctrl, so the text
    // survives the round trip unchanged. KeyNext and KeyAgain keep their defaults, to show that
    // commands without a key still get a line.
    g_settings.KeyShowHide = "Alt+Ctrl+H";
    g_settings.KeyKnown = "F7";
    wxString error;
    ASSERT_TRUE(SaveSettings(error)) << error;

    wxString expected = "[General]\n"
                        "FileName="
                        + Escaped(HomePath("words.dat"))
                        + "\n"
                          "ShowType=5\n"
                          "TimerInterval=7000\n"
                          "LearnFromMarks=0\n"
                          "[Fonts]\n"
                          "TermFont="
                        + g_settings.TermFont
                        + "\n"
                          "TranslationFont="
                        + g_settings.TranslationFont
                        + "\n"
                          "[Colors]\n"
                          "TermColor=#010203\n"
                          "TranslationColor=#ABCDEF\n"
                          "BackColor=#FFFFFF\n"
                          "BorderColor=#090807\n"
                          "[Window]\n"
                          "PosX=11\n"
                          "PosY=12\n"
                          "Width=300\n"
                          "Height=90\n";
#ifdef __WXMSW__
    // This group appears on Windows alone; elsewhere the keys assigned above must not reach the
    // file.
    expected += "[Keys]\n"
                "ShowHide=Alt+Ctrl+H\n"
                "Next=\n"
                "Known=F7\n"
                "Again=\n";
#else
    // The desktop has no global keys: the file is without them.
    EXPECT_FALSE(HasGlobalKeys());
#endif
    EXPECT_EQ(wxString::FromUTF8(ReadConfig()), expected);

    const SettingsData saved = g_settings;
    // Without this reset the checks below would pass on values still in memory, even if loading
    // did nothing.
    g_settings = SettingsData();
    LoadSettings();
    EXPECT_EQ(g_settings.FileName, saved.FileName);
    EXPECT_EQ(g_settings.ShowType, 5);
    EXPECT_EQ(g_settings.TimerInterval, 7000);
    EXPECT_EQ(g_settings.TermFont, saved.TermFont);
    EXPECT_EQ(g_settings.TranslationFont, saved.TranslationFont);
    EXPECT_EQ(g_settings.TermColor, saved.TermColor);
    EXPECT_EQ(g_settings.TranslationColor, saved.TranslationColor);
    EXPECT_EQ(g_settings.BackColor, wxColour(255, 255, 255));
    EXPECT_EQ(g_settings.BorderColor, saved.BorderColor);
    EXPECT_EQ(g_settings.PosX, 11);
    EXPECT_EQ(g_settings.PosY, 12);
    EXPECT_EQ(g_settings.Width, 300);
    EXPECT_EQ(g_settings.Height, 90);
    EXPECT_FALSE(g_settings.LearnFromMarks);
    // Where there are no global keys the file had no entry for it, so the key set before the save
    // is gone after the reset.
    EXPECT_EQ(g_settings.KeyShowHide, HasGlobalKeys() ? "Alt+Ctrl+H" : "");
    EXPECT_EQ(g_settings.KeyNext, "");
    EXPECT_EQ(g_settings.KeyKnown, HasGlobalKeys() ? "F7" : "");
    EXPECT_EQ(g_settings.KeyAgain, "");
}

#ifdef __WXMSW__
// Accepted texts come back in one spelling, with modifiers in the order Alt, Ctrl, Shift, whatever
// the case, separator or order in the file: "ctrl+alt+n" and "Ctrl-Alt-N" both give "Alt+Ctrl+N".
TEST_F(SettingsTest, AKeyIsTakenInTheToolkitsRawWordsAndAnyOtherTextKeepsTheOneBefore)
{
    // Differs from the other expected texts, so a refused key can be told from one that was taken
    // or cleared.
    const char* const KEPT = "Alt+Ctrl+K";
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Alt+Ctrl+N", "Alt+Ctrl+N"},
        {"ctrl+alt+n", "Alt+Ctrl+N"},
        {"Ctrl-Alt-N", "Alt+Ctrl+N"},
        {"Alt+Ctrl+N  ", "Alt+Ctrl+N"},
        {"Shift+Ctrl+7", "Ctrl+Shift+7"},
        {"Ctrl+Alt+PgDn", "Alt+Ctrl+Page Down"},
        {"Alt+Space", "Alt+Space"},
        {"Ctrl+KP_5", "Ctrl+KP_5"},
        {"Ctrl+KP_Add", "Ctrl+Num +"},
        // A function key needs no modifier.
        {"F9", "F9"},
        {"Shift+F24", "Shift+F24"},
        // An empty text is no key.
        {"", ""},
        // No modifier, Shift alone with a character, no key, keys the
        // card does not take.
        {"N", KEPT},
        {"Shift+N", KEPT},
        {"Ctrl+", KEPT},
        {"Ctrl+Alt+Foo", KEPT},
        {"Crtl+N", KEPT},
        {"Ctrl+\u0416", KEPT},
        {"Ctrl+Tab", KEPT},
        {"Alt+Ctrl+Delete", KEPT},
        {"Ctrl+;", KEPT},
        {"Ctrl+KP_Home", KEPT},
        {"Ctrl+F25", KEPT},
    };
    for (const auto& c : cases) {
        // FromUTF8 because one text holds a letter outside ASCII, which the plain conversion would
        // read by the current locale.
        wxStringInputStream in(wxString::FromUTF8("[Keys]\nNext=") + wxString::FromUTF8(c.text)
                               + "\n");
        wxFileConfig config(in);
        SettingsData settings;
        // Set before the read, which is why ReadFrom, with its default settings, can't be used
        // here.
        settings.KeyNext = KEPT;
        ReadSettings(config, wxSize(1025, 800), settings);
        EXPECT_EQ(settings.KeyNext, c.expected) << c.text;
    }
}

// Keys are compared after they have been brought to one spelling, so "Ctrl+Alt+H" and "Alt+Ctrl+H"
// count as the same key and the second command ends up without one.
TEST_F(SettingsTest, EachCommandReadsItsOwnKeyAndNoTwoShareOne)
{
    SettingsData settings = ReadFrom("[Keys]\nShowHide=Ctrl+Alt+H\nNext=Ctrl+Alt+J\n"
                                     "Known=Ctrl+Alt+K\nAgain=Ctrl+Alt+G\n");
    EXPECT_EQ(settings.KeyShowHide, "Alt+Ctrl+H");
    EXPECT_EQ(settings.KeyNext, "Alt+Ctrl+J");
    EXPECT_EQ(settings.KeyKnown, "Alt+Ctrl+K");
    EXPECT_EQ(settings.KeyAgain, "Alt+Ctrl+G");

    // The first command to name a key has it.
    settings = ReadFrom("[Keys]\nShowHide=Ctrl+Alt+H\nAgain=Alt+Ctrl+H\n");
    EXPECT_EQ(settings.KeyShowHide, "Alt+Ctrl+H");
    EXPECT_EQ(settings.KeyAgain, "");

    // Only the group [Keys] holds them.
    EXPECT_EQ(ReadFrom("[General]\nNext=Ctrl+Alt+N\n").KeyNext, "");
}
#else
// Both texts are keys that Windows accepts, so they come back empty because of the platform and
// not because of their wording.
TEST_F(SettingsTest, TheDesktopHasNoGlobalKeysSoTheFileGivesNone)
{
    EXPECT_EQ(ReadFrom("[Keys]\nShowHide=Ctrl+Alt+H\nNext=F9\n").KeyShowHide, "");
    EXPECT_EQ(ReadFrom("[Keys]\nShowHide=Ctrl+Alt+H\nNext=F9\n").KeyNext, "");
}
#endif

// A key that is present switches the setting on unless its value is the number zero, so "00" is
// off while "no", "-3" and an empty value are on. A missing key, or one in another group, leaves
// the setting as it was.
TEST_F(SettingsTest, LearningFromMarksIsOffOnlyWhereTheKeyReadsZero)
{
    const struct
    {
        const char* entries;
        // Rows that expect a change start from the opposite value, so a read that did nothing
        // would fail them.
        bool before, expected;
    } cases[] = {
        {"", true, true},
        {"", false, false},
        {"[General]\nLearnFromMarks=0\n", true, false},
        {"[General]\nLearnFromMarks=00\n", true, false},
        {"[General]\nLearnFromMarks=1\n", false, true},
        {"[General]\nLearnFromMarks=-3\n", false, true},
        {"[General]\nLearnFromMarks=no\n", false, true},
        {"[General]\nLearnFromMarks=\n", false, true},
        {"[Window]\nLearnFromMarks=0\n", true, true},
    };
    for (const auto& c : cases) {
        wxStringInputStream in(c.entries);
        wxFileConfig config(in);
        SettingsData settings;
        settings.LearnFromMarks = c.before;
        ReadSettings(config, wxSize(1025, 800), settings);
        EXPECT_EQ(settings.LearnFromMarks, c.expected) << c.entries << " from " << c.before;
    }
}

// The file has its groups in the opposite order to a newly saved one and holds a comment and a key
// the settings don't know. Both must survive, and settings without a line are added.
TEST_F(SettingsTest, SavingIntoAnExistingFileKeepsItsLinesInPlace)
{
    WriteBytes(ConfigPath(), "# my notes\n"
                             "[Window]\n"
                             "Height=80\n"
                             "Extra=kept\n"
                             "[General]\n"
                             "ShowType=3\n");
    LoadSettings();
    EXPECT_EQ(g_settings.ShowType, 3);
    EXPECT_EQ(g_settings.Height, 80);
    wxString error;
    ASSERT_TRUE(SaveSettings(error)) << error;

    const std::string text = ReadConfig();
    // With a start position of 0, rfind can match at the very beginning alone, so a result of 0
    // means the text starts with these lines.
    EXPECT_EQ(text.rfind("# my notes\n[Window]\nHeight=80\nExtra=kept\n", 0), 0u) << text;
    // The file's own group order stands; a new file would have [General] first.
    EXPECT_LT(text.find("[Window]"), text.find("[General]"));
    EXPECT_NE(text.find("ShowType=3\n"), std::string::npos);
    // The file had no such key, so the save must have added it, here with the default black.
    EXPECT_NE(text.find("BorderColor=#000000\n"), std::string::npos);
}

TEST_F(SettingsTest, AConfigurationFileOfRandomBytesGivesTheDefaultsAndSurvivesASave)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. The cast
    // below keeps the low byte of each number, and zero bytes and line ends may turn up among
    // them.
    std::mt19937 random(1234);
    std::string bytes(4096, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    WriteBytes(ConfigPath(), bytes);

    LoadSettings();
    EXPECT_EQ(g_settings.ShowType, 0);
    EXPECT_EQ(g_settings.TimerInterval, 2000);
    EXPECT_EQ(g_settings.Width, 250);
    EXPECT_EQ(g_settings.BackColor, wxColour(255, 255, 0));

    // A value other than the default, so that reading 2 after the reset proves the saved line can
    // be found among the random bytes.
    g_settings.ShowType = 2;
    wxString error;
    ASSERT_TRUE(SaveSettings(error)) << error;
    g_settings = SettingsData();
    LoadSettings();
    EXPECT_EQ(g_settings.ShowType, 2);
}

namespace {

// The settings as the program holds them after reading the configuration file.
SettingsData LoadAndNormalise()
{
    // Starts from the defaults so that a setting the file lacks can't keep its value from the
    // previous load. The result is returned as a copy, which later loads leave alone.
    g_settings = SettingsData();
    LoadSettings();
    NormaliseFonts(g_settings);
    return g_settings;
}

// Compares field by field, so a failure names the setting that changed. Callers add a SCOPED_TRACE
// with the file's bytes, since the reported line is in here for each case. A new setting is
// compared once it has a line of its own.
void ExpectSameSettings(const SettingsData& saved, const SettingsData& loaded)
{
    EXPECT_EQ(loaded.FileName, saved.FileName);
    EXPECT_EQ(loaded.TermFont, saved.TermFont);
    EXPECT_EQ(loaded.TranslationFont, saved.TranslationFont);
    EXPECT_EQ(loaded.TermColor, saved.TermColor);
    EXPECT_EQ(loaded.TranslationColor, saved.TranslationColor);
    EXPECT_EQ(loaded.BackColor, saved.BackColor);
    EXPECT_EQ(loaded.BorderColor, saved.BorderColor);
    EXPECT_EQ(loaded.PosX, saved.PosX);
    EXPECT_EQ(loaded.PosY, saved.PosY);
    EXPECT_EQ(loaded.Width, saved.Width);
    EXPECT_EQ(loaded.Height, saved.Height);
    EXPECT_EQ(loaded.TimerInterval, saved.TimerInterval);
    EXPECT_EQ(loaded.ShowType, saved.ShowType);
    EXPECT_EQ(loaded.KeyShowHide, saved.KeyShowHide);
    EXPECT_EQ(loaded.KeyNext, saved.KeyNext);
    EXPECT_EQ(loaded.KeyKnown, saved.KeyKnown);
    EXPECT_EQ(loaded.KeyAgain, saved.KeyAgain);
}

using namespace std::string_literals;

struct DamagedFileCase
{
    // A std::string, built with the s suffix where a NUL is inside: a plain char pointer would end
    // the text at the NUL.
    std::string bytes;
    // The toolkit asserts while it reads the file; the program's release
    // build runs with asserts off, and so does the case.
    bool toolkitAsserts;
    // A line the save must write, where one matters.
    std::string savedLine = {};
};

// Configuration files as other programs and damaged disks leave them, each
// with a white background after the damage.
const DamagedFileCase DAMAGED_FILES[] = {
    // A line with a NUL character: the toolkit's save wrote it up to the NUL
    // without its line end, and the next line went with it.
    {"[Colors]\nNote=a\0b\nBackColor=white\n"s, false},
    {"# a\0\n[Colors]\nBackColor=white\n"s, false},
    // A line with no key name.
    {"=x\n[Colors]\nBackColor=white\n", true},
    // A group that comes twice: the later value wins.
    {"[Colors]\nBackColor=red\n[Window]\nWidth=300\n[Colors]\nBackColor=white\n", true},
    // A UTF-8 sequence beyond U+10FFFF: the toolkit's save could not write
    // the character and dropped the group's header, and its entry joined the
    // group before; where wchar_t is UTF-16, its reading took the character
    // for whatever the memory held.
    {"[Colors]\nBackColor=white\n[X\xF4\xB7\xB7\xB7]\nBackColor=red\n", false, "[X\xEF\xBF\xBD]"},
    // The same with the UTF-8 form of half a UTF-16 pair.
    {"[Colors]\nBackColor=white\n[X\xED\xA0\x80]\nBackColor=red\n", false, "[X\xEF\xBF\xBD]"},
};

} // namespace

// Each file is read, saved and read again, and both reads must agree. The point is not what the
// toolkit makes of the damage but that a save doesn't change it.
TEST_F(SettingsTest, SettingsReadFromADamagedFileComeBackTheSameAfterASave)
{
    for (const DamagedFileCase& c : DAMAGED_FILES) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        WriteBytes(ConfigPath(), c.bytes);
        // wxSetAssertHandler returns the handler it replaces, which is kept to be put back at the
        // end of the case.
        const wxAssertHandler_t handler = c.toolkitAsserts ? wxSetAssertHandler(nullptr) : nullptr;
        const SettingsData read = LoadAndNormalise();
        // The default background is yellow, so white has to come from the file.
        EXPECT_EQ(read.BackColor, wxColour(255, 255, 255));
        wxString error;
        // EXPECT and not ASSERT: an early return would leave asserts switched off for the tests
        // that follow.
        EXPECT_TRUE(SaveSettings(error)) << error;
        if (!c.savedLine.empty()) {
            const std::string saved = ReadConfig();
            // The line end put in front lets the wanted line match at the very start of the file
            // too, and the one behind it demands the whole line.
            EXPECT_NE(("\n" + saved).find("\n" + c.savedLine + "\n"), std::string::npos) << saved;
        }
        ExpectSameSettings(read, LoadAndNormalise());
        // Put back after the second load, because the saved file is read by the toolkit as well
        // and may still hold the damaged line.
        if (c.toolkitAsserts)
            wxSetAssertHandler(handler);
    }
}

TEST_F(SettingsTest, AKeyTheFileHoldsTwiceIsSavedOnceAsItWasRead)
{
    // "!key" is a second entry of the same name to the toolkit, and which of
    // the two it reads depends on the group's other keys, which a save adds;
    // a line the toolkit no longer links to its key may come before the
    // line a save adds.
    for (const std::string& bytes : {"[Colors]\nTermColor=#200\n!TermColor=0\n"s,
                                     "[Colors]\nTermColor=\0\rTermColor=#200\n!TermColor="s}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        WriteBytes(ConfigPath(), bytes);
        // Whichever of the two values the toolkit picks here is the one the save has to preserve;
        // the test does not say which it should be.
        const SettingsData read = LoadAndNormalise();
        wxString error;
        ASSERT_TRUE(SaveSettings(error)) << error;
        ExpectSameSettings(read, LoadAndNormalise());
        const std::string saved = ReadConfig();
        // The first and last match coincide when there is no more than one. A remaining
        // "!TermColor=" would count too, as it contains the searched text.
        EXPECT_EQ(saved.find("TermColor="), saved.rfind("TermColor=")) << saved;
    }
}

namespace {

// The names in the test's HOME, folders included.
std::vector<wxString> NamesInHome()
{
    // Folders and hidden names are included so that a stray file can't go unnoticed under a
    // leading dot. The result is sorted because a directory gives its names in no fixed order, and
    // the tests compare whole lists.
    std::vector<wxString> names;
    wxDir home(wxGetHomeDir());
    wxString name;
    for (bool more = home.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = home.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(SettingsTest, ASaveThatFailsLeavesTheFileAsItWasAndTellsWhy)
{
    // A folder where the file should be is never replaced.
    ASSERT_TRUE(wxFileName::Mkdir(ConfigPath()));
    // Taken after the folder is made, so that an equal list afterwards means the failed save added
    // and removed nothing.
    const std::vector<wxString> before = NamesInHome();
    wxString error;
    EXPECT_FALSE(SaveSettings(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(wxDirExists(ConfigPath()));
    EXPECT_EQ(NamesInHome(), before) << "nothing is left behind";

#ifdef __UNIX__
    // A disk that takes no more than a few bytes.
    ASSERT_TRUE(wxFileName::Rmdir(ConfigPath()));
    // 28 bytes, already more than the limit of 16 set below. The limit stops writes past it, not
    // an existing file, so the old text can be compared in full afterwards.
    const std::string old = "# mine\n[General]\nShowType=3\n";
    WriteBytes(ConfigPath(), old);
    // The word struct is needed because a function has the same name. By default SIGXFSZ ends the
    // process; once it is ignored, a write past the limit fails with EFBIG instead.
    struct sigaction ignore = {}, saved;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    // Only the soft limit: a process without the right to raise a hard
    // limit could not give the next tests their disk back.
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small = {16, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored and checked later, so that the limit is lifted before the test
    // framework writes a message, which may itself go to a file.
    const bool written = SaveSettings(error);
    setrlimit(RLIMIT_FSIZE, &limit);
    // Undone after the limit, so there is no moment at which the limit holds and the signal could
    // end the process.
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_FALSE(written);
    // The message must be that of the failed write, not of a later step that cleans up.
    EXPECT_EQ(error, wxSysErrorMsgStr(EFBIG));
    EXPECT_EQ(ReadBytes(ConfigPath()), old);
    EXPECT_EQ(NamesInHome(), (std::vector<wxString>{wxFileName(ConfigPath()).GetFullName()}));
#endif
}

TEST_F(SettingsTest, ASaveRemovesWhatSavesCutShortLeftBehindAndNothingElse)
{
    // Taken from the program's own function, so the names below follow the form a save gives its
    // temporary files.
    const wxString prefix = ReplacementPrefix(ConfigPath());
    const std::vector<wxString> leftovers = {prefix + "a1B2c3", prefix + "ZZZZZZ"};
    // The leftovers have exactly six letters or digits after the prefix. These names miss that
    // form in one way each: five characters, seven, a hyphen, or a different beginning.
    std::vector<wxString> kept = {prefix + "a1B2c", prefix + "a1B2c3d", prefix + "a1-2c3",
                                  ConfigPath() + ".bak", HomePath("other.saving-a1B2c3")};
    for (const wxString& name : leftovers)
        WriteBytes(name, "[General]\n");
    for (const wxString& name : kept)
        WriteBytes(name, "[General]\n");
    // "dir123" has the right form, so the folder must be spared for what it is and not for its
    // name.
    ASSERT_TRUE(wxFileName::Mkdir(prefix + "dir123"));
    kept.push_back(prefix + "dir123");
#ifdef __UNIX__
    WriteBytes(HomePath("target"), "mine");
    // The target is an ordinary file, so a check that followed the link would take it for a
    // leftover.
    ASSERT_EQ(symlink(HomePath("target").fn_str(), (prefix + "link12").fn_str()), 0);
    kept.push_back(prefix + "link12");
    // Giving a file to another user takes root's rights, so this case is left out in an ordinary
    // run.
    if (getuid() == 0) {
        // Another user's file of the same name stays.
        WriteBytes(prefix + "nobody", "theirs");
        ASSERT_EQ(chown((prefix + "nobody").fn_str(), 65534, 65534), 0);
        kept.push_back(prefix + "nobody");
    }
#endif

    wxString error;
    ASSERT_TRUE(SaveSettings(error)) << error;
    for (const wxString& name : leftovers)
        EXPECT_FALSE(wxFileName::Exists(name)) << name;
    // The flag makes folders and links count as existing, not just ordinary files.
    for (const wxString& name : kept)
        EXPECT_TRUE(wxFileName::Exists(name, wxFILE_EXISTS_ANY)) << name;
    // Nor is the save's own new file left beside the configuration file.
    for (const wxString& name : NamesInHome()) {
        // NamesInHome gives bare names, so the prefix is cut to its last part for the comparison
        // and HomePath turns the name back into the full path that kept holds.
        if (name.StartsWith(wxFileName(prefix).GetFullName())) {
            EXPECT_NE(std::find(kept.begin(), kept.end(), HomePath(name)), kept.end()) << name;
        }
    }
}
