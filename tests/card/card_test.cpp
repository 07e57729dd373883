/*
 * Drives the flash card window through construction, timer ticks, changed settings and closing,
 * and checks its drawing on the pixels of an off-screen bitmap. The window tests share the globals
 * g_settings and g_dictionary, so a test sets the fields that construction reads before it calls
 * CreateCard, and later changes reach the card by a tick or by ApplySettings. Picks are random, so
 * tests either load a single line, which makes the next pick certain, or tick many times. The
 * drawing tests need no window: they pass texts, a view and their own settings to RenderCard and
 * look for ink by colour.
 */
#include "card/test_util.h"

#include "card/card.h"
#include "card/commands.h"
#include "card/dictionary.h"
#include "card/settings.h"
#include "card/tray.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/stopwatch.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Replaces the loaded lines under the running card, keeping the file name.
void ReplaceDictionary(const std::string& bytes)
{
    WriteBytes(g_settings.FileName, bytes);
    // A failed assertion here returns from this helper only; the calling test is marked as failed
    // but runs on.
    ASSERT_TRUE(LoadDictionary());
}

} // namespace

TEST_F(CardTest, TheNewCardHoldsAPairAndItsFirstViewAndRotates)
{
    // Differs from the default of 2000, so the check below proves that the card read the setting.
    g_settings.TimerInterval = 3000;
    CreateCard("term\ttranslation\n");
    EXPECT_EQ(m_card->GetTerm(), "term");
    EXPECT_EQ(m_card->GetTranslation(), "translation");
    EXPECT_EQ(m_card->GetShown(), SHOWN_BOTH);
    EXPECT_TRUE(m_card->IsRotating());
    EXPECT_EQ(m_card->GetRotationInterval(), 3000);
    EXPECT_EQ(m_card->GetTitle(), "Lexaro v2.0");
    EXPECT_TRUE(m_card->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(m_card->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_EQ(m_card->GetBackgroundStyle(), wxBG_STYLE_PAINT);
}

TEST_F(CardTest, TheFirstTickComesOneIntervalAfterConstruction)
{
    g_settings.TimerInterval = 1000;
    UseDictionary("first\tpair\n");
    // Started before the constructor, so the time measured covers the whole interval; the 950
    // below leaves 50 ms for timer rounding.
    const wxStopWatch sinceConstruction;
    m_card = new lxMainWindow;
    g_mainWindow = m_card;
    // The constructor has already picked "first", so "second" can only appear through a later
    // pick, which is the first tick.
    ReplaceDictionary("second\tpair\n");
    EXPECT_TRUE(RunEventsUntil([this] { return m_card->GetTerm() == "second"; }, 5000));
    // Not before the interval; a busy machine may deliver the tick late.
    EXPECT_GE(sinceConstruction.Time(), 950);
}

namespace {

// Entry 0 of both vectors stands for construction and entries 1 to 4 for the ticks, so each vector
// needs five entries.
struct ShowMethodCase
{
    int showType;
    // Views after construction and after each of four ticks.
    std::vector<int> views;
    // Whether that step began a new pair.
    std::vector<bool> newPair;
};

const int B = SHOWN_BOTH, T = SHOWN_TERM, R = SHOWN_TRANSLATION;
// Methods 0 to 2 have one view and take a new pair at each tick. Methods 3 to 6 alternate two
// views of the same pair, and a new pair always comes with the first of them.
const ShowMethodCase SHOW_METHOD_CASES[] = {
    {0, {B, B, B, B, B}, {true, true, true, true, true}},
    {1, {T, T, T, T, T}, {true, true, true, true, true}},
    {2, {R, R, R, R, R}, {true, true, true, true, true}},
    {3, {T, R, T, R, T}, {true, false, true, false, true}},
    {4, {T, B, T, B, T}, {true, false, true, false, true}},
    {5, {R, T, R, T, R}, {true, false, true, false, true}},
    {6, {R, B, R, B, R}, {true, false, true, false, true}},
};

class ShowMethodTest : public CardTest, public testing::WithParamInterface<ShowMethodCase>
{
};

} // namespace

TEST_P(ShowMethodTest, StepsThroughItsViews)
{
    const ShowMethodCase& c = GetParam();
    g_settings.ShowType = c.showType;
    CreateCard("pair0\tmeaning0\n");
    EXPECT_EQ(m_card->GetShown(), c.views[0]);
    EXPECT_EQ(m_card->GetTerm(), "pair0");
    // Carried over from step to step, since a step that only changes the view must keep the
    // earlier pair.
    wxString expectedTerm = "pair0";
    for (int step = 1; step <= 4; ++step) {
        const std::string n = std::to_string(step);
        // A different single line is loaded before each tick, so the term tells which step picked
        // it. With method 3, pair1 is loaded at step 1 but never shown: the card still holds
        // pair0, and step 2 goes straight to pair2.
        ReplaceDictionary("pair" + n + "\tmeaning" + n + "\n");
        Tick();
        if (c.newPair[step])
            expectedTerm = "pair" + n;
        EXPECT_EQ(m_card->GetShown(), c.views[step]) << "step " << step;
        EXPECT_EQ(m_card->GetTerm(), expectedTerm) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(EachShowMethod, ShowMethodTest, testing::ValuesIn(SHOW_METHOD_CASES),
                         [](const testing::TestParamInfo<ShowMethodCase>& info) {
                             // GoogleTest wants unique names of letters, digits and underscores
                             // here; method 3 becomes "Method3".
                             return "Method" + std::to_string(info.param.showType);
                         });

TEST(ViewForStep, AnUnknownMethodKeepsTheView)
{
    // The table above ends at method 6, so 7 and -1 lie just outside on either side; the view
    // passed in must come back for both values of the flag.
    EXPECT_EQ(ViewForStep(7, true, SHOWN_TRANSLATION), SHOWN_TRANSLATION);
    EXPECT_EQ(ViewForStep(-1, false, SHOWN_TERM), SHOWN_TERM);
}

TEST_F(CardTest, ChangingTheMethodMidPairShowsTheNewMethodsSecondView)
{
    g_settings.ShowType = 3;
    CreateCard("cat\tkoshka\n");
    ASSERT_EQ(m_card->GetShown(), SHOWN_TERM);
    // Loaded before the first tick, so that a card still showing "cat" after it proves that no
    // pick took place.
    ReplaceDictionary("dog\tsobaka\n");
    g_settings.ShowType = 5;
    // The card is halfway through its pair, so this tick gives the second view of method 5, which
    // is the term again. Only the next tick starts a pair, with that method's first view, the
    // translation.
    Tick();
    EXPECT_EQ(m_card->GetShown(), SHOWN_TERM);
    EXPECT_EQ(m_card->GetTerm(), "cat");
    Tick();
    EXPECT_EQ(m_card->GetShown(), SHOWN_TRANSLATION);
    EXPECT_EQ(m_card->GetTerm(), "dog");
}

TEST_F(CardTest, AnEmptyOrCommentLineFallsBackToTheLastLine)
{
    CreateCard("# comment\n\n#\tx\nlast\tline");
    // A single pick may hit the last line by chance; twenty rounds make it all but certain that
    // the unusable lines are picked too.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m_card->GetTerm(), "last");
        EXPECT_EQ(m_card->GetTranslation(), "line");
        Tick();
    }
    // The last line is taken as it is, even when it is a comment itself.
    ReplaceDictionary("#a\n#x\ty\tz");
    Tick();
    EXPECT_EQ(m_card->GetTerm(), "#x");
    // The translation ends at the second tab, so "z" is dropped.
    EXPECT_EQ(m_card->GetTranslation(), "y");
}

// Windows' rand() stops at 32767: the picks must reach the whole dictionary there too.
TEST_F(CardTest, LinesFarPastTheCLibrarysRandMaxComeUp)
{
    std::string dictionary;
    for (int line = 0; line < 100000; ++line)
        dictionary += std::to_string(line) + "\tx\n";
    CreateCard(dictionary);
    int pastRandMax = 0;
    for (int i = 0; i < 200; ++i) {
        Tick();
        pastRandMax += std::stol(m_card->GetTerm().ToStdString()) > 32767;
    }
    // About two thirds of the lines lie past it.
    EXPECT_GT(pastRandMax, 100);
}

namespace {

// What can happen to the dictionary file on the disk while the card shows it.
enum FileChange
{
    // The values index FILE_CHANGE_NAMES, so both must keep the same order.
    CUT_SHORT,
    REWRITTEN,
    DELETED
};
const char* const FILE_CHANGE_NAMES[] = {"CutShort", "Rewritten", "Deleted"};

class FileChangeTest : public CardTest, public testing::WithParamInterface<FileChange>
{
};

} // namespace

TEST_P(FileChangeTest, TheCardGoesOnWithWhatItLoaded)
{
    std::string dictionary;
    for (int line = 0; line < 5000; ++line)
        dictionary += "term" + std::to_string(line) + "\tword\n";
    CreateCard(dictionary);
    switch (GetParam()) {
    case CUT_SHORT:
        // Shorter than one whole term, so a card that went back to the file could not produce the
        // lines checked below.
        WriteBytes(g_settings.FileName, "te");
        break;
    case REWRITTEN:
        // The same length as before, so the content changes while the size does not.
        WriteBytes(g_settings.FileName, std::string(dictionary.size(), '\x98'));
        break;
    case DELETED:
        ASSERT_TRUE(wxRemoveFile(g_settings.FileName));
        break;
    }
    for (int i = 0; i < 200; ++i) {
        Tick();
        const wxString term = m_card->GetTerm();
        ASSERT_TRUE(term.StartsWith("term")) << term;
        // Mid(4) drops "term", so "term4999" gives 4999. The prefix is asserted first because stol
        // throws on a text without a number.
        ASSERT_LT(std::stol(term.Mid(4).ToStdString()), 5000);
        ASSERT_EQ(m_card->GetTranslation(), "word");
    }
    RunEventsFor(50);
    EXPECT_TRUE(m_card->IsShown());
}

INSTANTIATE_TEST_SUITE_P(WhileItRuns, FileChangeTest,
                         testing::Values(CUT_SHORT, REWRITTEN, DELETED),
                         [](const testing::TestParamInfo<FileChange>& info) {
                             return std::string(FILE_CHANGE_NAMES[info.param]);
                         });

TEST_F(CardTest, StoppingAndStartingKeepsThePairAndTheView)
{
    // Method 4 starts with the term alone and goes on to both texts, so a restart that took a step
    // would show up in the view.
    g_settings.ShowType = 4;
    CreateCard("a\tb\n");
    m_card->ToggleTimer();
    EXPECT_FALSE(m_card->IsRotating());
    // Changed while the timer is stopped: the interval is read when it starts again.
    g_settings.TimerInterval = 5000;
    m_card->ToggleTimer();
    EXPECT_TRUE(m_card->IsRotating());
    EXPECT_EQ(m_card->GetRotationInterval(), 5000);
    EXPECT_EQ(m_card->GetShown(), SHOWN_TERM);
    EXPECT_EQ(m_card->GetTerm(), "a");
}

TEST_F(CardTest, ApplyingTheSameFileNameNeitherReloadsNorPicks)
{
    CreateCard("old\tpair\n");
    // The file changes under an unchanged name, so a reload would be visible in both the card and
    // g_dictionary.
    WriteBytes(g_settings.FileName, "new\tpair\n");
    g_settings.ShowType = 2;
    m_card->ApplySettings();
    EXPECT_EQ(m_card->GetTerm(), "old");
    // The new method waits for the next tick; applying it does not touch the current view.
    EXPECT_EQ(m_card->GetShown(), SHOWN_BOTH);
    EXPECT_EQ(g_dictionary.GetLine(0), "old\tpair");
}

TEST_F(CardTest, ApplyingAnotherFileNameReloadsAndPicksAtOnce)
{
    CreateCard("old\tpair\n");
    // A name that differs only in letter case is another name.
    WriteBytes(HomePath("TEST.dat"), "upper\tcase\n");
    g_settings.FileName = HomePath("TEST.dat");
    m_card->ApplySettings();
    // No tick lies in between, so the pick was made by ApplySettings itself.
    EXPECT_EQ(m_card->GetTerm(), "upper");
    EXPECT_EQ(g_dictionary.GetName(), HomePath("TEST.dat"));
}

TEST_F(CardTest, AfterAFailedReloadTheCardKeepsItsLastPairUntilAUsableDictionaryComes)
{
    g_settings.ShowType = 3;
    CreateCard("kept\tpair\n");
    g_settings.FileName = HomePath("missing.dat");
    // wxTEST_DIALOG answers the expected message box, which would otherwise wait for a user, and
    // fails the test if none appears.
    wxTEST_DIALOG(m_card->ApplySettings(), ExpectMessageBox(CANNOT_LOAD_MESSAGE, "Lexaro v2.0"));
    // The failed load has emptied the dictionary, so the pair that stays comes from the card's own
    // copy.
    EXPECT_EQ(g_dictionary.GetLineCount(), 0u);
    // Method 3 begins a pair at every second tick, so four ticks cover picks from the empty
    // dictionary as well as mere view changes.
    for (int i = 0; i < 4; ++i) {
        Tick();
        EXPECT_EQ(m_card->GetTerm(), "kept");
        EXPECT_EQ(m_card->GetTranslation(), "pair");
    }

    // An empty file exists and can be read, yet it gives no lines; it has a message of its own.
    WriteBytes(HomePath("empty.dat"), "");
    g_settings.FileName = HomePath("empty.dat");
    wxTEST_DIALOG(m_card->ApplySettings(), ExpectMessageBox(EMPTY_MESSAGE, "Lexaro v2.0"));
    Tick();
    EXPECT_EQ(m_card->GetTerm(), "kept");

    WriteBytes(HomePath("good.dat"), "fresh\tpair\n");
    g_settings.FileName = HomePath("good.dat");
    m_card->ApplySettings();
    EXPECT_EQ(m_card->GetTerm(), "fresh");
    // The newly picked pair begins with the first view of method 3.
    EXPECT_EQ(m_card->GetShown(), SHOWN_TERM);
}

TEST_F(CardTest, ADictionaryThatDisappearedBeforeItsReloadIsReportedAndTheCardCarriesOn)
{
    CreateCard("first\tpair\n");
    const wxString first = g_settings.FileName;
    WriteBytes(HomePath("second.dat"), "second\tpair\n");
    g_settings.FileName = HomePath("second.dat");
    m_card->ApplySettings();
    ASSERT_EQ(m_card->GetTerm(), "second");

    // The name has loaded before, but the card has moved on to another file, so going back needs a
    // fresh read.
    wxRemoveFile(first);
    g_settings.FileName = first;
    wxTEST_DIALOG(m_card->ApplySettings(), ExpectMessageBox(CANNOT_LOAD_MESSAGE, "Lexaro v2.0"));
    Tick();
    EXPECT_EQ(m_card->GetTerm(), "second");
    EXPECT_TRUE(m_card->IsRotating());
}

TEST_F(CardTest, ApplyingANewSizeResizesInPlaceAndKeepsAHiddenCardHidden)
{
    CreateCard("a\tb\n");
    g_settings.Width = 300;
    g_settings.Height = 90;
    // The new position is set only to show that ApplySettings ignores it: the card must stay at
    // 100, 100 while its size changes.
    g_settings.PosX = 400;
    g_settings.PosY = 400;
    m_card->ApplySettings();
    // The window system may carry out a resize later, so events run until the width arrives.
    RunEventsUntil([this] { return m_card->GetScreenRect().GetWidth() == 300; });
    EXPECT_EQ(m_card->GetScreenRect(), wxRect(100, 100, 300, 90));
    EXPECT_TRUE(m_card->IsShown());

    m_card->Hide();
    g_settings.Width = 200;
    m_card->ApplySettings();
    EXPECT_EQ(m_card->GetSize(), wxSize(200, 90));
    EXPECT_FALSE(m_card->IsShown());
}

#ifndef __WXMSW__
TEST_F(CardTest, ApplyingRepaintsTheCardInTheNewColoursAtOnce)
{
    CreateCard("a\tb\n");
    // Without ticks, the repaint can only come from ApplySettings.
    m_card->ToggleTimer();
    const wxPoint corner = m_card->GetScreenPosition();
    // Waits for the first paint in the default yellow, so that the later change of colour is a
    // real one; 3, 3 lies inside the border.
    ASSERT_TRUE(
        RunEventsUntil([&] { return ScreenPixel(corner.x + 3, corner.y + 3) == *wxYELLOW; }));
    g_settings.BackColor = wxColour(0, 128, 255);
    g_settings.BorderColor = wxColour(255, 0, 255);
    m_card->ApplySettings();
    EXPECT_TRUE(RunEventsUntil(
        [&] { return ScreenPixel(corner.x + 3, corner.y + 3) == wxColour(0, 128, 255); }, 1000));
    EXPECT_EQ(ScreenPixel(corner.x + 125, corner.y), wxColour(255, 0, 255));
    EXPECT_FALSE(m_card->IsRotating()) << "no tick did the repaint";
}
#endif

TEST_F(CardTest, ApplyingStartsAStoppedTimerOnlyWhenTheIntervalChanged)
{
    CreateCard("a\tb\n");
    m_card->ToggleTimer();
    // Nothing has changed since the timer was stopped by hand, so applying must not undo that.
    m_card->ApplySettings();
    EXPECT_FALSE(m_card->IsRotating());
    g_settings.TimerInterval = 4000;
    m_card->ApplySettings();
    EXPECT_TRUE(m_card->IsRotating());
    EXPECT_EQ(m_card->GetRotationInterval(), 4000);
}

TEST_F(CardTest, ClosingStoresTheRectangleWritesTheFileAndDestroysTheCard)
{
    CreateCard("a\tb\n");
    m_card->Move(120, 130);
    RunEventsUntil([this] { return m_card->GetScreenPosition() == wxPoint(120, 130); });
    // The rectangle must be stored for a hidden card too.
    m_card->Hide();
    EXPECT_TRUE(m_card->Close(false));
    // wxWidgets deletes a closed top-level window later, from the event loop, so the loop has to
    // run before the list can be empty.
    RunEventsUntil([] { return wxTopLevelWindows.empty(); });
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_EQ(g_settings.PosX, 120);
    EXPECT_EQ(g_settings.PosY, 130);
    EXPECT_EQ(g_settings.Width, 250);
    EXPECT_EQ(g_settings.Height, 75);
    const std::string text = ReadConfig();
    // The keys stand in the order in which WriteSettings writes them.
    EXPECT_NE(text.find("[Window]\nPosX=120\nPosY=130\nWidth=250\nHeight=75\n"), std::string::npos)
        << text;
}

TEST(TrayIcon, KdeGetsTheLargerImage)
{
    EXPECT_EQ(TrayIcon("KDE").GetWidth(), 22);
    EXPECT_EQ(TrayIcon("KDE").GetHeight(), 22);
    // The name must match exactly: "kde" in small letters gets the ordinary size.
    for (const char* desktop : {"", "kde", "GNOME", "XFCE"}) {
        EXPECT_EQ(TrayIcon(desktop).GetWidth(), 20) << desktop;
        EXPECT_EQ(TrayIcon(desktop).GetHeight(), 20) << desktop;
    }
}

// Drawing, checked on the pixels of a card rendered into a bitmap.
namespace {

// The box around all matching pixels. The extremes start inverted, so the first match sets all
// four, and right stays -1 when there is none; CentreX means something only after Found.
struct Ink
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool Found() const { return right >= 0; }
    int CentreX() const { return (left + right) / 2; }
};

bool IsTermInk(const unsigned char* p)
{
    // Text edges are blended with the background. Blue on yellow at half strength is about 127,
    // 127, 127 and does not count; at 60 percent it is 102, 102, 153 and does. Yellow, black and
    // white all fail.
    return p[2] > 100 && p[2] > p[0];
}

bool IsTranslationInk(const unsigned char* p)
{
    // Red on yellow keeps red at 255 while green falls from 255, so a pixel counts once the text
    // covers about 30 percent of it. The plain yellow fill fails on green.
    return p[0] > 200 && p[1] < 180 && p[2] < 80;
}

Ink FindInk(const wxImage& image, bool (*is)(const unsigned char*))
{
    Ink ink;
    // wxImage holds three bytes per pixel, row after row: in an image 250 wide, pixel 2, 1 starts
    // at byte 3 * 252 = 756.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (is(image.GetData() + 3 * (y * image.GetWidth() + x))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

wxImage Render(const wxSize& size, const wxString& term, const wxString& translation, int shown,
               const SettingsData& settings = SettingsData())
{
    wxBitmap bitmap(size, 24);
    {
        // The inner block ends the drawing context, which releases the bitmap before it is
        // converted.
        wxMemoryDC dc(bitmap);
        RenderCard(dc, wxRect(size), term, translation, shown, settings);
    }
    return bitmap.ConvertToImage();
}

int LineHeight(const wxString& description)
{
    // Gives the context something to draw on; its size plays no part in the font's height.
    // Measuring here keeps the limits right for whatever font the machine substitutes.
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    wxFont font;
    font.SetNativeFontInfoUserDesc(description);
    dc.SetFont(font);
    return dc.GetCharHeight();
}

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST(RenderCard, BothTextsSitJustAboveAndBelowTheMiddleLine)
{
    const SettingsData settings;
    const wxImage image = Render(wxSize(250, 75), "Hello", L"Привет", SHOWN_BOTH, settings);

    // Border on every edge (midpoints: the corners are blended), fill inside.
    EXPECT_EQ(Pixel(image, 125, 0), *wxBLACK);
    EXPECT_EQ(Pixel(image, 125, 74), *wxBLACK);
    EXPECT_EQ(Pixel(image, 0, 37), *wxBLACK);
    EXPECT_EQ(Pixel(image, 249, 37), *wxBLACK);
    // One pixel in from the corner is already fill, so the border is one pixel wide.
    EXPECT_EQ(Pixel(image, 1, 1), wxColour(255, 255, 0));
    EXPECT_EQ(Pixel(image, 248, 73), wxColour(255, 255, 0));

    const Ink term = FindInk(image, IsTermInk);
    const Ink translation = FindInk(image, IsTranslationInk);
    ASSERT_TRUE(term.Found());
    ASSERT_TRUE(translation.Found());
    const int termHeight = LineHeight(settings.TermFont);
    const int translationHeight = LineHeight(settings.TranslationFont);
    // The limits are those of two lines of equal height centred in the card. For a height of 20
    // the block runs from (75 - 40) / 2 = 17 to 57, with the middle at 37; the extra pixel allows
    // for rounding.
    EXPECT_GE(term.top, (75 - 2 * termHeight) / 2);
    EXPECT_LE(term.bottom, 75 / 2 + 1);
    EXPECT_GE(translation.top, 75 / 2 - 1);
    EXPECT_LE(translation.bottom, (75 - 2 * translationHeight) / 2 + 2 * translationHeight);
    EXPECT_NEAR(term.CentreX(), 125, 3);
    EXPECT_NEAR(translation.CentreX(), 125, 3);
}

TEST(RenderCard, ASingleViewIsCentredAndDrawsOnlyItsText)
{
    const SettingsData settings;
    const wxImage term = Render(wxSize(250, 75), "Hello", "World", SHOWN_TERM, settings);
    const Ink termInk = FindInk(term, IsTermInk);
    ASSERT_TRUE(termInk.Found());
    EXPECT_FALSE(FindInk(term, IsTranslationInk).Found());
    const int termHeight = LineHeight(settings.TermFont);
    // One line is centred by itself: a height of 20 puts it between 27 and 47, not in the upper
    // half as in the view of both.
    EXPECT_GE(termInk.top, (75 - termHeight) / 2);
    EXPECT_LE(termInk.bottom, (75 + termHeight) / 2 + 1);
    EXPECT_NEAR(termInk.CentreX(), 125, 3);

    const wxImage translation =
        Render(wxSize(250, 75), "Hello", "World", SHOWN_TRANSLATION, settings);
    EXPECT_FALSE(FindInk(translation, IsTermInk).Found());
    const Ink translationInk = FindInk(translation, IsTranslationInk);
    ASSERT_TRUE(translationInk.Found());
    // 37 is the middle row of 75; the slack is there because letters do not fill their line
    // evenly.
    EXPECT_NEAR((translationInk.top + translationInk.bottom) / 2, 37, 4);
}

TEST(RenderCard, ColoursComeFromTheSettingsAndAnEmptyTextLeavesTheOtherInPlace)
{
    SettingsData settings;
    settings.BackColor = wxColour(0, 128, 0);
    settings.BorderColor = wxColour(255, 255, 255);
    settings.TranslationColor = wxColour(255, 0, 0);
    const wxImage image = Render(wxSize(200, 60), "", "below", SHOWN_BOTH, settings);
    EXPECT_EQ(Pixel(image, 100, 0), wxColour(255, 255, 255));
    EXPECT_EQ(Pixel(image, 2, 2), wxColour(0, 128, 0));
    EXPECT_FALSE(FindInk(image, IsTermInk).Found());
    const Ink translation = FindInk(image, IsTranslationInk);
    ASSERT_TRUE(translation.Found());
    // 30 is half the height of 60, so the translation stays in the lower half although nothing is
    // above it.
    EXPECT_GE(translation.top, 30 - 1);
}

TEST(RenderCard, ALongTermIsCentredAndCutOffAtBothSides)
{
    const wxImage image =
        Render(wxSize(80, 40), "a very long term that cannot fit", "", SHOWN_TERM);
    const Ink ink = FindInk(image, IsTermInk);
    ASSERT_TRUE(ink.Found());
    // The columns run from 0 to 79, so ink must come within two pixels of either edge.
    EXPECT_LE(ink.left, 2);
    EXPECT_GE(ink.right, 77);
    // One line: nothing wrapped below.
    EXPECT_LE(ink.bottom - ink.top, LineHeight(SettingsData().TermFont));
}

TEST(RenderCard, ACardTwoPixelsHighIsAllBorder)
{
    const wxImage image = Render(wxSize(100, 2), "term", "translation", SHOWN_BOTH);
    // Skips two columns at each side, where blended corners would not be pure black.
    for (int x = 2; x < 98; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(Pixel(image, x, y), *wxBLACK) << x << "," << y;
}

TEST(RenderCard, AnInvalidFontTextStillDrawsTheTerm)
{
    SettingsData settings;
    // An empty description is also what NormaliseFonts leaves for a term font that cannot be
    // parsed.
    settings.TermFont.clear();
    settings.TranslationFont.clear();
    const wxImage image = Render(wxSize(250, 75), "term", "translation", SHOWN_BOTH, settings);
    EXPECT_TRUE(FindInk(image, IsTermInk).Found());
    EXPECT_TRUE(FindInk(image, IsTranslationInk).Found());
}
