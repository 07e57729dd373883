// The marks, their schedule and pick, and the progress file.
#include "core/pair_keys.h"
#include "core/progress.h"
#include "core/system.h"

#include "common/test_files.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#ifdef __UNIX__
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// In seconds, the unit of ProgressTime.
const ProgressTime DAY = 86400;
// 2026-12-17T06:00:00Z.
const ProgressTime NOW = 1797487200;

// A generator the test seeds, so that the picks repeat.
class Generator
{
public:
    explicit Generator(uint64_t seed) : m_engine(seed) {}
    // The distribution includes its upper bound, hence count - 1. The count must not be 0: the
    // subtraction would wrap to the largest size_t.
    size_t operator()(size_t count)
    {
        return std::uniform_int_distribution<size_t>(0, count - 1)(m_engine);
    }

private:
    std::mt19937_64 m_engine;
};

// Copies of the returned function share one engine through the pointer, so a copy continues the
// sequence instead of starting it again. Two calls with the same seed give two separate engines
// that draw the same numbers.
RandomIndex Seeded(uint64_t seed)
{
    auto generator = std::make_shared<Generator>(seed);
    return [generator](size_t count) { return (*generator)(count); };
}

// A dictionary of the given lines, kept in the test's HOME.
class Dictionary
{
public:
    // The default name is the same for each object, so a second dictionary in one test overwrites
    // the first one's file unless it gets its own name. A constructor cannot use ASSERT, which
    // returns from the function; after a failed EXPECT the test goes on.
    explicit Dictionary(const std::string& text, const wxString& name = "words.dat")
    {
        m_path = HomePath(name);
        WriteBytes(m_path, text);
        EXPECT_TRUE(m_file.Open(m_path));
    }
    // The reference lives only as long as this object.
    const DictionaryFile& File() const { return m_file; }
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
    DictionaryFile m_file;
};

// "pair 0\tп 0" ... one line a pair.
std::string Pairs(size_t count)
{
    // Line numbers count from zero, so pair i stands on line i and tests can use one number for
    // both. Text put in front shifts them apart.
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "pair " + std::to_string(i) + "\t\xD0\xBF " + std::to_string(i) + "\n";
    return text;
}

// The progress file of `dictionary` in `folder`, which is made.
wxString ProgressFileIn(const wxString& folder, const Dictionary& dictionary)
{
    // wxMkdir fails on a folder that exists, so call this once for a folder within a test.
    EXPECT_TRUE(wxMkdir(folder));
    return wxFileName(folder, ProgressFileName(dictionary.Path())).GetFullPath();
}

std::string Saved(const Progress& progress, const DictionaryFile& dictionary)
{
    return progress.Text(dictionary);
}

} // namespace

// Valid rows go both ways, from text to number and back. The time 06:00 on 2026-12-17 is 20804
// days and 21600 seconds after the start of 1970: 20804 * 86400 + 21600 = 1797487200.
TEST(ProgressTimeTest, ReadsAndWritesTheOneFormExactly)
{
    const struct
    {
        const char* text;
        ProgressTime time;
    } valid[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-17T06:00:00Z", NOW},
        {"2024-02-29T23:59:59Z", 1709251199},
        {"1969-12-31T23:59:59Z", -1},
        {"0001-01-01T00:00:00Z", FIRST_PROGRESS_TIME},
        {"9999-12-31T23:59:59Z", LAST_PROGRESS_TIME},
        {"2000-02-29T12:00:00Z", 951825600},
    };
    for (const auto& c : valid) {
        // Starts at 7, which no row expects, so a parser that returns true without setting the
        // time is caught.
        ProgressTime time = 7;
        EXPECT_TRUE(ParseProgressTime(c.text, std::strlen(c.text), time)) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
        EXPECT_EQ(FormatProgressTime(c.time), c.text);
    }
    // The refused texts break the calendar, a range or the shape. The year 1900 had no 29
    // February, as it divides by 100 but not by 400, while 2000 in the valid rows had one. Hour 24
    // and second 60 are refused, and so are a missing Z, lower case letters and a trailing space.
    for (const char* text :
         {"2023-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2026-13-01T00:00:00Z",
          "2026-00-10T00:00:00Z", "2026-04-31T00:00:00Z", "2026-12-17T24:00:00Z",
          "2026-12-17T23:60:00Z", "2026-12-17T23:59:60Z", "0000-01-01T00:00:00Z",
          "2026-12-17 06:00:00Z", "2026-12-17T06:00:00", "2026-12-17t06:00:00z",
          "2026-12-17T06:00:00Z ", "+026-12-17T06:00:00Z", "2026-1-17T06:00:00Z", ""}) {
        ProgressTime time;
        EXPECT_FALSE(ParseProgressTime(text, std::strlen(text), time)) << text;
    }
    // A time past the last one is written as the last one, since a fifth digit in the year would
    // not parse again.
    EXPECT_EQ(FormatProgressTime(LAST_PROGRESS_TIME + 5), "9999-12-31T23:59:59Z");
}

TEST(ProgressFileTest, ALineReadsOnlyWhenEveryFieldDoes)
{
    const std::string good = "2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка";
    // The box is a single digit from 1 to 5. The two words may be empty, but their tabs must be
    // there, and in this version a sixth field makes the line unreadable.
    const struct
    {
        std::string line;
        bool reads;
    } cases[] = {
        {good, true},
        {"5\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\t\t", true},
        {"0\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка", false},
        {"6\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка", false},
        {"12\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка", false},
        {"x\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка", false},
        {"2\t2026-12-32T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка", false},
        {"2\t2026-12-18T06:00:00Z\tyesterday\tcat\tкошка", false},
        {"2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat", false},
        {"2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка\textra", false},
        {"2 2026-12-18T06:00:00Z 2026-12-17T06:00:00Z cat кошка", false},
    };
    // The line stands alone behind a valid header, so it must end up in exactly one of the two
    // lists, and an unreadable one must come back byte for byte.
    for (const auto& c : cases) {
        const std::string text = "lexaro-progress\t1\t/w.dat\n" + c.line + "\n";
        const ProgressContent content = ReadProgress(text.data(), text.size());
        EXPECT_EQ(content.entries.size(), c.reads ? 1u : 0u) << c.line;
        EXPECT_EQ(content.unread,
                  c.reads ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << c.line;
    }

    // As an editor on Windows may save it: a mark and line ends of two bytes.
    const std::string edited = "\xEF\xBB\xBFlexaro-progress\t1\t/w.dat\r\n" + good + "\r\n\r\n";
    // The carriage return must not stick to the pair, or "кошка\r" would match no dictionary line.
    // The empty line at the end is neither an entry nor an unread line.
    const ProgressContent content = ReadProgress(edited.data(), edited.size());
    ASSERT_EQ(content.entries.size(), 1u);
    EXPECT_EQ(content.entries[0].pair, "cat\tкошка");
    EXPECT_EQ(content.entries[0].mark.box, 2);
    EXPECT_EQ(content.entries[0].mark.due, NOW + DAY);
    EXPECT_EQ(content.entries[0].mark.lastShown, NOW);
    EXPECT_TRUE(content.unread.empty());
    EXPECT_EQ(content.version, PROGRESS_VERSION);

    // A newer version's lines are read as far as they begin as this one's.
    const std::string newer = "lexaro-progress\t2\t/w.dat\n" + good + "\tmore\n";
    // The same extra field that makes a line of version 1 unreadable is passed over here, and the
    // pair ends before it.
    const ProgressContent later = ReadProgress(newer.data(), newer.size());
    EXPECT_EQ(later.version, 2);
    ASSERT_EQ(later.entries.size(), 1u);
    EXPECT_EQ(later.entries[0].pair, "cat\tкошка");
}

TEST(ProgressFileTest, TheNameHasAReadableStemAndKeepsDictionariesApart)
{
    // The hash of the whole path, which earlier saves named their files by.
    const wxString a = ProgressFileName("/home/u/words.dat");
    // Pins the exact name. With another hash, a later load would look for a different file and the
    // marks already saved would not be found.
    EXPECT_EQ(a, "words-b6bcf63379391524.txt");
    EXPECT_NE(a, ProgressFileName("/home/u/other/words.dat"));
    EXPECT_EQ(a, ProgressFileName("/home/u/words.dat"));
    EXPECT_TRUE(ProgressFileName(L"/d/слова.dat").StartsWith(L"слова-"));
    // Each of the characters *, ? and < becomes an underscore, one for one.
    const wxString odd = ProgressFileName("/d/a*b?c<d.dat");
    EXPECT_TRUE(odd.StartsWith("a_b_c_d-")) << odd;
    EXPECT_TRUE(ProgressFileName("/d/.hidden").StartsWith("dictionary.hidden-"));
}

TEST(PairKeysTest, EachMarkFindsTheLinesOfItsPairInTheDictionarysOwnBytes)
{
    // The same lines in UTF-8 and in Windows-1251: a comment, pairs, a
    // third column, a line without a tab, an empty line, a pair repeated.
    const std::string utf8 =
        "# c\ncat\t\xD0\xBA\xD0\xBE\xD1\x82\ndog\t\xD0\xBF\xD1\x91\xD1\x81\tmore\n"
        "word\n\ncat\t\xD0\xBA\xD0\xBE\xD1\x82\n\xE2\x84\x96\t\xE2\x82\xAC\n";
    const std::string cp1251 = "# c\ncat\t\xEA\xEE\xF2\ndog\t\xEF\xB8\xF1\tmore\nword\n\n"
                               "cat\t\xEA\xEE\xF2\n\xB9\t\x88\n";
    // Must have as many elements as the table below has rows, since the loop that fills it runs to
    // this size.
    std::vector<ProgressEntry> entries(8);
    const char* const pairs[] = {
        "cat\t\xD0\xBA\xD0\xBE\xD1\x82",
        "dog\t\xD0\xBF\xD1\x91\xD1\x81",
        "word\tword",
        // A pair marked twice: the first mark is found.
        "cat\t\xD0\xBA\xD0\xBE\xD1\x82",
        // № and €, three bytes each in UTF-8.
        "\xE2\x84\x96\t\xE2\x82\xAC",
        "fish\tfish",
        // What Windows-1251 cannot hold, and what is no UTF-8.
        "caf\xC3\xA9\tcat",
        "\xFF\tcat",
    };
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].pair = pairs[i];
    // (line, entry) of every line found.
    using Found = std::vector<std::pair<size_t, uint32_t>>;
    const Found expected = {{1, 0}, {2, 1}, {3, 2}, {5, 0}, {6, 4}};
    const std::pair<std::string, TextEncoding> dictionaries[] = {
        {utf8, TextEncoding::Utf8},
        {cp1251, TextEncoding::Windows1251}};
    for (const auto& [text, encoding] : dictionaries) {
        SCOPED_TRACE(EncodingName(encoding));
        const Dictionary dictionary(text);
        ASSERT_EQ(dictionary.File().GetEncoding(), encoding);
        Found found;
        // The entries are in UTF-8 while the lines are in the file's encoding, so PairKeys is told
        // which one: the euro sign is E2 82 AC in one file and the single byte 88 in the other.
        PairKeys(entries, dictionary.File().GetEncoding())
            .FindLines(dictionary.File(),
                       [&](size_t line, uint32_t entry) { found.emplace_back(line, entry); });
        EXPECT_EQ(found, expected);
        // The key a save writes is the pair as the card shows it, in UTF-8.
        EXPECT_EQ(PairKey(dictionary.File(), 2), pairs[1]);
        // In the Windows-1251 file this line has one byte for each sign, and the key must still
        // come out with three.
        EXPECT_EQ(PairKey(dictionary.File(), 6), pairs[4]);
    }
}

// The wait depends on the box a pair leaves: 1 day from box 1, then 3, 7 and 21, and 60 each time
// it is known in box 5, where it stays. An unmarked pair counts as being in box 1, so its first
// Known leads to box 2. Again leads to box 1 from anywhere, due at once.
TEST(ScheduleTest, KnownMovesABoxUpAndAgainBackToTheFirst)
{
    const Dictionary dictionary(Pairs(3));
    Schedule schedule;
    // The steps, each from the mark before; the time moves on a day a step.
    const struct
    {
        bool known;
        int box;
        int days;
    } steps[] = {
        {true, 2, 1},  {true, 3, 3},  {true, 4, 7}, {true, 5, 21}, {true, 5, 60},
        {true, 5, 60}, {false, 1, 0}, {true, 2, 1}, {false, 1, 0}, {false, 1, 0},
    };
    ProgressTime now = NOW;
    for (const auto& step : steps) {
        if (step.known)
            schedule.MarkKnown(dictionary.File(), 1, now);
        else
            schedule.MarkAgain(dictionary.File(), 1, now);
        Mark mark;
        ASSERT_TRUE(schedule.GetMark(1, mark));
        EXPECT_EQ(mark.box, step.box);
        EXPECT_EQ(mark.due, now + step.days * DAY);
        EXPECT_EQ(mark.lastShown, now);
        // Only a day passes between steps, so most marks come before the pair is due; Known moves
        // it up all the same and counts the new wait from the moment of marking.
        now += DAY;
    }
    Mark mark;
    EXPECT_FALSE(schedule.GetMark(0, mark)) << "the other pairs stay unmarked";
    schedule.MarkKnown(dictionary.File(), 2, LAST_PROGRESS_TIME - DAY);
    ASSERT_TRUE(schedule.GetMark(2, mark));
    EXPECT_EQ(mark.due, LAST_PROGRESS_TIME) << "a date stays one the file can hold";
}

// Runs Pick and PickLine side by side on two generators with the same seed. They agree only while
// both draw the same number of times from the same counts; a single extra draw in Pick would part
// the sequences.
TEST(ScheduleTest, WithoutMarksThePicksAreTheSameAsBefore)
{
    // A comment in front makes line numbers differ from pair numbers, and an empty line and a
    // second comment stand before the last pair.
    const Dictionary dictionary("# comment\n" + Pairs(40) + "\n#\nlast\tпоследний\n");
    Schedule schedule;
    const RandomIndex a = Seeded(11), b = Seeded(11);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(schedule.Pick(dictionary.File(), NOW, a), PickLine(dictionary.File(), b));

    // Marks that all are due leave every line in the draw: the same picks too.
    schedule.MarkAgain(dictionary.File(), 5, NOW);
    const RandomIndex c = Seeded(12), d = Seeded(12);
    // Four picks and no more: a pair in box 1 is sure of a place in every five picks, so the fifth
    // may differ from the plain draw.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(schedule.Pick(dictionary.File(), NOW, c), PickLine(dictionary.File(), d));
}

TEST(ScheduleTest, APairNotDueIsNotPickedAndTheOthersAreEquallyLikely)
{
    const Dictionary dictionary(Pairs(10));
    Schedule schedule;
    // Known for the first time, these three are due at NOW + DAY.
    for (size_t line : {2, 3, 7})
        schedule.MarkKnown(dictionary.File(), line, NOW);
    std::map<size_t, int> counts;
    const RandomIndex random = Seeded(3);
    // Seven pairs stay in the draw, so each should come up about 10000 times. The allowed distance
    // is 70000 / 7 / 20 = 500, about five standard deviations, and the fixed seed makes the counts
    // repeat.
    const int picks = 70000;
    // One second before the three marked pairs are due. Together with the picks at NOW + DAY
    // below, this pins the bound: a pair is due from the very second of its date.
    for (int i = 0; i < picks; ++i)
        ++counts[schedule.Pick(dictionary.File(), NOW + DAY - 1, random)];
    EXPECT_EQ(counts.size(), 7u);
    for (size_t line : {2, 3, 7})
        EXPECT_EQ(counts.count(line), 0u) << line;
    for (const auto& [line, count] : counts)
        EXPECT_NEAR(count, picks / 7, picks / 7 / 20) << line;

    // A day after its mark, a pair is back in the draw.
    std::set<size_t> later;
    for (int i = 0; i < 500; ++i)
        later.insert(schedule.Pick(dictionary.File(), NOW + DAY, random));
    EXPECT_EQ(later.size(), 10u);
}

TEST(ScheduleTest, ThePairsOfBoxOneComeUpInEveryFivePicksByTurns)
{
    const Dictionary dictionary(Pairs(1000));
    Schedule schedule;
    const RandomIndex random = Seeded(5);
    schedule.MarkAgain(dictionary.File(), 10, NOW);
    std::vector<size_t> picks;
    for (int i = 0; i < 40; ++i)
        picks.push_back(schedule.Pick(dictionary.File(), NOW + i, random));
    // Slides a window of five over the forty picks, 36 windows in all. A find that gives the
    // window's end means the line is missing from it.
    for (size_t at = 0; at + 5 <= picks.size(); ++at)
        EXPECT_NE(std::find(picks.begin() + at, picks.begin() + at + 5, 10u),
                  picks.begin() + at + 5)
            << "picks " << at << " to " << at + 4;

    // Two pairs share the place: each comes up every ten picks at least.
    schedule.MarkAgain(dictionary.File(), 20, NOW + 40);
    picks.clear();
    for (int i = 0; i < 60; ++i)
        picks.push_back(schedule.Pick(dictionary.File(), NOW + 41 + i, random));
    // With two pairs taking turns in one place out of five, the window for each is twice as long.
    for (size_t line : {10u, 20u}) {
        for (size_t at = 0; at + 10 <= picks.size(); ++at)
            EXPECT_NE(std::find(picks.begin() + at, picks.begin() + at + 10, line),
                      picks.begin() + at + 10)
                << line << " in picks " << at << " to " << at + 9;
    }

    // Known takes a pair out of the turns.
    schedule.MarkKnown(dictionary.File(), 10, NOW + 200);
    // Known moves both to box 2, due a day later, so a second after the marks neither may be
    // picked by turn or by chance.
    schedule.MarkKnown(dictionary.File(), 20, NOW + 200);
    for (int i = 0; i < 100; ++i) {
        const size_t line = schedule.Pick(dictionary.File(), NOW + 201, random);
        EXPECT_TRUE(line != 10 && line != 20) << line;
    }
}

TEST(ScheduleTest, WhenEveryPairIsKnownTheLeastRecentlyShownComesNext)
{
    const Dictionary dictionary("# three pairs\none\tодин\ntwo\tдва\nthree\tтри\n");
    Schedule schedule;
    // Known in the order two, three, one.
    schedule.MarkKnown(dictionary.File(), 2, NOW);
    schedule.MarkKnown(dictionary.File(), 3, NOW + 1);
    schedule.MarkKnown(dictionary.File(), 1, NOW + 2);
    const RandomIndex random = Seeded(8);
    std::vector<size_t> picks;
    for (int i = 0; i < 6; ++i)
        picks.push_back(schedule.Pick(dictionary.File(), NOW + 10 + i, random));
    EXPECT_EQ(picks, (std::vector<size_t>{2, 3, 1, 2, 3, 1}));
}

TEST(ScheduleTest, TheMarksOutliveAnEditAndAReorderOfTheDictionary)
{
    Progress progress;
    const wxString folder = HomePath("data");
    {
        // Closed at the end of the block, before the edited dictionary is written to the same
        // path. The same path gives the same progress file, which is how the second Progress finds
        // the marks.
        const Dictionary before("one\tодин\ntwo\tдва\nthree\tтри\nfour\tчетыре\n");
        // Load comes before marking and saving, as it tells Progress the folder and the
        // dictionary. Nothing has made the folder yet, and the save must succeed all the same.
        progress.Load(folder, before.Path(), before.File(), NOW);
        progress.GetSchedule().MarkKnown(before.File(), 0, NOW);
        progress.GetSchedule().MarkAgain(before.File(), 1, NOW);
        progress.GetSchedule().MarkKnown(before.File(), 2, NOW);
        wxString error;
        ASSERT_TRUE(progress.Save(before.File(), error)) << error;
    }
    // Reordered, "three" translated anew, a pair added, a comment put in,
    // in Windows-1251 now.
    const Dictionary after("# edited\nfour\t\xF7\xE5\xF2\xFB\xF0\xE5\nthree\t3\ntwo\t\xE4\xE2\xE0\n"
                           "five\tfive\none\t\xEE\xE4\xE8\xED\n");
    Progress again;
    again.Load(folder, after.Path(), after.File(), NOW + 1);
    Mark mark;
    ASSERT_TRUE(again.GetSchedule().GetMark(5, mark));
    EXPECT_EQ(mark.box, 2);
    ASSERT_TRUE(again.GetSchedule().GetMark(3, mark));
    EXPECT_EQ(mark.box, 1);
    EXPECT_FALSE(again.GetSchedule().GetMark(2, mark)) << "an edited pair is a new one";
    // Three marks were saved, but only the two whose pairs still stand in the dictionary are
    // counted.
    EXPECT_EQ(again.GetSchedule().Count(NOW + 1).Marked(), 2u);
    // The mark of the pair no longer there stays in the file.
    const std::string text = Saved(again, after.File());
    EXPECT_NE(text.find("\tthree\t\xD1\x82\xD1\x80\xD0\xB8\n"), std::string::npos) << text;
    // The progress file stays in UTF-8, although the dictionary is now in Windows-1251.
    EXPECT_NE(text.find("\tone\t\xD0\xBE\xD0\xB4\xD0\xB8\xD0\xBD\n"), std::string::npos) << text;

    // Another dictionary of the same name elsewhere has progress of its own.
    wxMkdir(HomePath("other"));
    // The folder must exist first, since writing the file does not make it. The file name is the
    // same as before, so only the path keeps the two progress files apart.
    const Dictionary other("one\tодин\n", "other/words.dat");
    Progress elsewhere;
    elsewhere.Load(folder, other.Path(), other.File(), NOW);
    EXPECT_FALSE(elsewhere.GetSchedule().GetMark(0, mark));
}

TEST(ScheduleTest, ALineThatRepeatsAMarkedPairStandsBehindItsFirstLine)
{
    const Dictionary dictionary("a\tb\nc\td\na\tb\ne\tf\n");
    const std::string file =
        "lexaro-progress\t1\t/w\n2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\ta\tb\n";
    Schedule schedule;
    schedule.Load(ReadProgress(file.data(), file.size()), dictionary.File(), NOW);
    const RandomIndex random = Seeded(9);
    for (int i = 0; i < 200; ++i) {
        const size_t line = schedule.Pick(dictionary.File(), NOW + 10, random);
        EXPECT_TRUE(line == 1 || line == 3) << line;
    }
}

// The dates decide for boxes 3 and 4: the first line waits until the 20th and the third has been
// due since the 1st. The second is in box 1 and is drawn although its date is months ahead. The
// fourth pair has no mark and is free to come up.
TEST(ScheduleTest, ThePairsOfAFileAreDueAsItsDatesSayAndBoxOneAtOnce)
{
    const Dictionary dictionary("a\tb\nc\td\ne\tf\ng\th\n");
    const std::string file = "lexaro-progress\t1\t/w\n"
                             "3\t2026-12-20T06:00:00Z\t2026-12-17T06:00:00Z\ta\tb\n"
                             "1\t2027-05-01T00:00:00Z\t2026-12-17T06:00:00Z\tc\td\n"
                             "4\t2026-12-01T06:00:00Z\t2026-11-17T06:00:00Z\te\tf\n";
    Schedule schedule;
    schedule.Load(ReadProgress(file.data(), file.size()), dictionary.File(), NOW);
    std::set<size_t> picked;
    const RandomIndex random = Seeded(4);
    for (int i = 0; i < 300; ++i)
        picked.insert(schedule.Pick(dictionary.File(), NOW, random));
    EXPECT_EQ(picked, (std::set<size_t>{1, 2, 3})) << "the pair due on the 20th waits";
    const BoxCounts counts = schedule.Count(NOW);
    EXPECT_EQ(counts.Marked(), 3u);
    // inBox counts from zero, so boxes 1, 3 and 4 are at indexes 0, 2 and 3.
    EXPECT_EQ(counts.inBox[0] + counts.inBox[2] + counts.inBox[3], 3u);
    // The unmarked pair can be picked but does not count as due.
    EXPECT_EQ(counts.due, 2u) << "box 1 and the pair due on the 1st";
}

TEST(ProgressTest, WhatDidNotReadIsWrittenBackAsItWas)
{
    const Dictionary dictionary("cat\tкошка\ndog\tсобака\n");
    const wxString folder = HomePath("data");
    // Puts the file where Load will look for it, under the name made from the dictionary's path.
    const wxString file = ProgressFileIn(folder, dictionary);
    const std::string damaged = "lexaro-progress\t1\t/x\n"
                                "2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка\n"
                                "9\tbroken line\n"
                                "2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка\n"
                                "3\t2027-01-01T00:00:00Z\t2026-12-01T00:00:00Z\tgone\tушло\n";
    WriteBytes(file, damaged);

    Progress progress;
    progress.Load(folder, dictionary.Path(), dictionary.File(), NOW);
    progress.GetSchedule().MarkAgain(dictionary.File(), 1, NOW);
    wxString error;
    ASSERT_TRUE(progress.Save(dictionary.File(), error)) << error;
    const std::string text = ReadBytes(progress.GetFile());
    for (const char* line :
         {"2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка\n", "9\tbroken line\n",
          "3\t2027-01-01T00:00:00Z\t2026-12-01T00:00:00Z\tgone\tушло\n",
          "1\t2026-12-17T06:00:00Z\t2026-12-17T06:00:00Z\tdog\tсобака\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // Six lines: the header, the five-field line for "cat", the broken line, the repeated "cat",
    // "gone", and the new mark for "dog". A repeated mark is therefore kept and not merged.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    // With position 0, rfind can match only at the start of the text. The path behind the version
    // is left out of the comparison.
    EXPECT_TRUE(text.rfind("lexaro-progress\t1\t", 0) == 0) << text;
}

TEST(ProgressTest, AFileItMayNotWriteIsNeverReplaced)
{
    const Dictionary dictionary("cat\tкошка\n");
    const wxString folder = HomePath("data");
    const wxString file = ProgressFileIn(folder, dictionary);

    // Of a newer version: read, marked, but kept.
    const std::string newer =
        "lexaro-progress\t7\t/x\n2\t2026-12-18T06:00:00Z\t2026-12-17T06:00:00Z\tcat\tкошка\tz\n";
    WriteBytes(file, newer);
    Progress progress;
    progress.Load(folder, dictionary.Path(), dictionary.File(), NOW);
    Mark mark;
    ASSERT_TRUE(progress.GetSchedule().GetMark(0, mark));
    EXPECT_EQ(mark.box, 2);
    progress.GetSchedule().MarkKnown(dictionary.File(), 0, NOW);
    wxString error;
    // The mark in memory may change, but Save must return false with a message and leave each byte
    // of the newer file in place, including the field it does not know.
    EXPECT_FALSE(progress.Save(dictionary.File(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(file), newer);

    // One that cannot be read at all: a folder in its place.
    wxRemoveFile(file);
    ASSERT_TRUE(wxMkdir(file));
    Progress unread;
    unread.Load(folder, dictionary.Path(), dictionary.File(), NOW);
    // Load itself reports nothing here; that the file could not be read shows in IsWritable and in
    // the refused Save.
    EXPECT_FALSE(unread.IsWritable());
    unread.GetSchedule().MarkKnown(dictionary.File(), 0, NOW);
    EXPECT_FALSE(unread.Save(dictionary.File(), error));
    EXPECT_TRUE(wxDirExists(file));
}

TEST(ProgressTest, ASaveThatFailsKeepsTheChangesForTheNextTry)
{
    const Dictionary dictionary("cat\tкошка\n");
    // The data folder cannot be made: a file has its name.
    const wxString folder = HomePath("data");
    WriteBytes(folder, "in the way");
    Progress progress;
    progress.Load(folder, dictionary.Path(), dictionary.File(), NOW);
    progress.GetSchedule().MarkKnown(dictionary.File(), 0, NOW);
    wxString error;
    EXPECT_FALSE(progress.Save(dictionary.File(), error));
    EXPECT_FALSE(error.empty());
    // The failed save must not clear the changes, or the retry would have nothing to write and the
    // mark would be lost.
    EXPECT_TRUE(progress.HasChanges());

    wxRemoveFile(folder);
    // The same object saves now, without a new mark or another Load, once the folder can be made.
    EXPECT_TRUE(progress.Save(dictionary.File(), error)) << error;
    EXPECT_FALSE(progress.HasChanges());
    EXPECT_NE(ReadBytes(progress.GetFile()).find("2\t"), std::string::npos);
}

TEST(SystemPathsTest, OneFileHasOneCanonicalPath)
{
    const Dictionary dictionary("x\n");
    const wxString canonical = CanonicalPath(dictionary.Path());
    EXPECT_TRUE(wxIsAbsolutePath(canonical)) << canonical;
    const wxString working = wxGetCwd();
    // Relative paths start from the working directory, so the test moves to where the dictionary
    // is.
    ASSERT_TRUE(wxSetWorkingDirectory(HomePath("")));
    EXPECT_EQ(CanonicalPath("words.dat"), canonical);
    // There is no folder "sub" in the fresh HOME, so the step back over it must work without its
    // being on the disk.
    EXPECT_EQ(CanonicalPath("./sub/../words.dat"), canonical);
    // The working directory belongs to the whole process, and this HOME is removed after the test,
    // so later tests must not be left in it.
    wxSetWorkingDirectory(working);
#ifdef __UNIX__
    // The link has a different name from its target, so the paths agree only if the link is
    // followed.
    ASSERT_EQ(symlink(dictionary.Path().fn_str(), HomePath("link.dat").fn_str()), 0);
    EXPECT_EQ(CanonicalPath(HomePath("link.dat")), canonical);
#endif
}
