// Measures the dictionary store against the toolkit's text-file reader on
// the same generated files (time, and memory kept in a fresh process), the
// store with the same pairs in Windows-1251, UTF-8 and UTF-16, one rotation
// step of a real card, the real program's start-up from outside (a bare
// frame, the card with three lines and with a million, in Windows-1251 and
// in UTF-8) with the running card's memory, and the card's idle processor
// load.
#include "card/card.h"
#include "card/dictionary.h"
#include "card/settings.h"
#include "core/encoding.h"
#include "core/entry.h"
#include "core/progress.h"
#include "core/system.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/strconv.h>
#include <wx/textfile.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int SIZES[] = {1000, 100000, 1000000};
// Starts of each program that the start-up medians are taken of.
const int START_UPS = 41;

std::string dataDir;

// The encodings the same pairs are written in.
enum Encoding
{
    CP1251,
    UTF8,
    UTF16,
};
const char* const ENCODING_NAMES[] = {"Windows-1251", "UTF-8", "UTF-16"};

std::string DictionaryPath(long lines, Encoding encoding = CP1251)
{
    static const char* const suffixes[] = {"", "-utf8", "-utf16"};
    return dataDir + "/dict-" + std::to_string(lines) + suffixes[encoding] + ".dat";
}

// Random pairs: a Latin term of 3 to 12 letters, a tab, a Cyrillic
// translation of 3 to 14 letters; the same pairs in Windows-1251, in UTF-8
// without a mark and in UTF-16 with one.
void GenerateDictionaries()
{
    std::mt19937 random(42);
    for (int lines : SIZES) {
        std::ofstream cp1251(DictionaryPath(lines, CP1251), std::ios::binary);
        std::ofstream utf8(DictionaryPath(lines, UTF8), std::ios::binary);
        std::ofstream utf16(DictionaryPath(lines, UTF16), std::ios::binary);
        utf16 << "\xFF\xFE";
        std::string line8, line16, line1251;
        for (int i = 0; i < lines; ++i) {
            line1251.clear();
            line8.clear();
            line16.clear();
            // ASCII, or a letter from U+0430 to U+044F (а to я).
            const auto add = [&](unsigned c) {
                const bool ascii = c < 0x80;
                line1251 += static_cast<char>(ascii ? c : 0xE0 + c - 0x430);
                if (ascii) {
                    line8 += static_cast<char>(c);
                } else {
                    line8 += static_cast<char>(0xC0 | c >> 6);
                    line8 += static_cast<char>(0x80 | (c & 0x3F));
                }
                line16 += static_cast<char>(c & 0xFF);
                line16 += static_cast<char>(c >> 8);
            };
            for (int n = 3 + random() % 10; n > 0; --n)
                add('a' + random() % 26);
            add('\t');
            for (int n = 3 + random() % 12; n > 0; --n)
                add(0x430 + random() % 32);
            add('\n');
            cp1251 << line1251;
            utf8 << line8;
            utf16 << line16;
        }
    }
}

double FileBytes(long lines, Encoding encoding = CP1251)
{
    return static_cast<double>(wxFileName::GetSize(DictionaryPath(lines, encoding)).GetValue());
}

// A field of /proc/<pid>/status, in KiB.
long StatusKiB(const std::string& pid, const std::string& field)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// What `load` adds to the anonymous memory of a process that has loaded
// nothing before, in bytes: it runs in a child of its own.
template <class Load>
double AddedMemory(const Load& load)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // What the parent freed and glibc kept is no part of the count.
        malloc_trim(0);
        const long before = StatusKiB("self", "RssAnon");
        load();
        const long added = StatusKiB("self", "RssAnon") - before;
        _exit(write(pipeEnds[1], &added, sizeof added) == sizeof added ? 0 : 1);
    }
    long added = 0;
    close(pipeEnds[1]);
    if (read(pipeEnds[0], &added, sizeof added) != sizeof added)
        added = 0;
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
    return 1024.0 * static_cast<double>(added);
}

// Memory kept after a load, as a multiple of the file's size, by loader and lines.
std::map<std::string, double> memoryKept;

void MeasureMemory()
{
    for (int lines : SIZES) {
        const wxString path = DictionaryPath(lines);
        DictionaryFile store;
        wxTextFile file;
        memoryKept["store/" + std::to_string(lines)] =
            AddedMemory([&] { store.Open(path); }) / FileBytes(lines);
        memoryKept["text/" + std::to_string(lines)] =
            AddedMemory([&] { file.Open(path, wxCSConv(wxFONTENCODING_CP1251)); })
            / FileBytes(lines);
        // A UTF-16 file is kept as UTF-8: against the UTF-8 file's size.
        for (Encoding encoding : {UTF8, UTF16}) {
            DictionaryFile other;
            memoryKept[std::string(ENCODING_NAMES[encoding]) + "/" + std::to_string(lines)] =
                AddedMemory([&] { other.Open(DictionaryPath(lines, encoding)); })
                / FileBytes(lines, UTF8);
        }
    }
}

// The store with the same pairs in each encoding.
void BM_LoadStore(benchmark::State& state)
{
    const Encoding encoding = static_cast<Encoding>(state.range(1));
    const wxString path = DictionaryPath(state.range(0), encoding);
    const DictionaryEncoding expected[] = {DictionaryEncoding::Windows1251,
                                           DictionaryEncoding::Utf8, DictionaryEncoding::Utf16Le};
    for (auto _ : state) {
        DictionaryFile store;
        if (!store.Open(path) || store.GetEncoding() != expected[encoding])
            state.SkipWithError("cannot load");
        benchmark::DoNotOptimize(store.GetLineCount());
    }
}

void BM_LoadTextFile(benchmark::State& state)
{
    const wxString path = DictionaryPath(state.range(0));
    for (auto _ : state) {
        wxTextFile file;
        if (!file.Open(path, wxCSConv(wxFONTENCODING_CP1251)))
            state.SkipWithError("cannot load");
        benchmark::DoNotOptimize(file.GetLineCount());
    }
}

// What the card does to choose a pair: a random line, the comment check, the split.
void BM_PickLine(benchmark::State& state)
{
    DictionaryFile store;
    store.Open(DictionaryPath(state.range(0)));
    wxString term, translation;
    for (auto _ : state) {
        SplitEntry(store.GetLine(PickLine(store, RandomLineIndex)), term, translation);
        benchmark::DoNotOptimize(term);
    }
}

const ProgressTime DAY = 86400;

// A progress file for the dictionary at `path`: every tenth pair marked,
// a fifth of them in box 1 and due, the others in boxes 2 to 5 and waiting.
std::string MarksOfEveryTenth(const std::string& path)
{
    DictionaryFile dictionary;
    dictionary.Open(path);
    std::string text = ProgressHeader(path);
    const ProgressTime now = std::time(nullptr);
    size_t marked = 0;
    for (size_t line = 0; line < dictionary.GetLineCount(); line += 10) {
        if (!dictionary.IsEntryLine(line))
            continue;
        const std::string key = PairKey(dictionary, line);
        Mark mark;
        mark.box = 1 + static_cast<int>(marked % BOX_COUNT);
        mark.due = mark.box == 1 ? now - 60 : now + mark.box * DAY;
        mark.lastShown = now - static_cast<ProgressTime>(marked);
        AppendProgressLine(text, mark, key.data(), key.size());
        ++marked;
    }
    return text;
}

// The folder holding `text` as the million-line dictionary's progress file.
wxString MarksFolder(const std::string& text)
{
    const wxString folder = dataDir + "/marks";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString file = folder + "/" + ProgressFileName(CanonicalPath(DictionaryPath(1000000)));
    std::ofstream(std::string(file.fn_str()), std::ios::binary) << text;
    return folder;
}

// The pick over a million pairs: without marks (0), as before, and with
// 100,000 of them marked, 80,000 waiting (1).
void BM_PickWithMarks(benchmark::State& state)
{
    DictionaryFile dictionary;
    dictionary.Open(DictionaryPath(1000000));
    Progress progress;
    if (state.range(0) == 1)
        progress.Load(MarksFolder(MarksOfEveryTenth(DictionaryPath(1000000))),
                      CanonicalPath(DictionaryPath(1000000)), dictionary, std::time(nullptr));
    const ProgressTime now = std::time(nullptr);
    Schedule& schedule = progress.GetSchedule();
    for (auto _ : state)
        benchmark::DoNotOptimize(schedule.Pick(dictionary, now, RandomLineIndex));
    state.counters["marked"] = static_cast<double>(schedule.Count(now).Marked());
}

// Reading 100,000 marks and finding their lines among a million, as the
// card's thread does; and the memory they keep, a pair.
void BM_LoadMarks(benchmark::State& state)
{
    DictionaryFile dictionary;
    dictionary.Open(DictionaryPath(1000000));
    const wxString folder = MarksFolder(MarksOfEveryTenth(DictionaryPath(1000000)));
    const wxString path = CanonicalPath(DictionaryPath(1000000));
    for (auto _ : state) {
        Progress progress;
        progress.Load(folder, path, dictionary, std::time(nullptr));
        benchmark::DoNotOptimize(progress.GetSchedule().GetChanges());
    }
    // What stays of a load once the memory it used on the way is given back,
    // as the card gives it back.
    const double added = AddedMemory([&] {
        static Progress kept;
        kept.Load(folder, path, dictionary, std::time(nullptr));
        ReleaseFreeMemory();
    });
    state.counters["bytes_per_mark"] = added / 100000;
}

// One tick of a shown card: pick, split, and the paint it asks for.
void BM_RotationStep(benchmark::State& state)
{
    g_settings = SettingsData();
    g_settings.FileName = DictionaryPath(state.range(0));
    LoadDictionary();
    // Away from where the start-up measurements look.
    lxMainWindow* card = new lxMainWindow;
    card->SetSize(500, 500, 250, 75);
    card->Show();
    for (int i = 0; i < 50 && !card->IsShownOnScreen(); ++i)
        wxTheApp->Yield();
    wxTimer timer(card, ID_ROTATION_TIMER);
    for (auto _ : state) {
        wxTimerEvent tick(timer);
        card->GetEventHandler()->ProcessEvent(tick);
        card->Update();
    }
    card->Hide();
    card->Destroy();
    wxTheApp->ProcessIdle();
    wxTheApp->Yield();
}

// Starts `program` in `folder` with `home` as HOME and returns its process id.
pid_t Spawn(const char* program, const std::string& folder, const std::string& home)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        setenv("HOME", home.c_str(), 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A folder to start a program in, with a HOME of its own and `dictionary` as
// its default.dat; every program puts its 250 x 75 window at (100, 100).
struct Program
{
    const char* binary;
    std::string folder, home;
    // The progress file the card finds for its dictionary; none where empty.
    std::string progress;

    Program(const char* binary, const char* name, const std::string& dictionary,
            const std::string& progress = std::string())
        : binary(binary), folder(dataDir + "/" + name), home(folder + "/home"), progress(progress)
    {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxCopyFile(dictionary, folder + "/default.dat");
    }

    // A killed card leaves its instance lock behind; each start begins clean.
    pid_t Start() const
    {
        wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(home);
        std::ofstream(home + "/.Lexaro v2.0") << "[Window]\nPosX=100\nPosY=100\n";
        if (!progress.empty()) {
            const wxString data = home + "/.local/share/lexaro";
            wxFileName::Mkdir(data, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            const wxString name = ProgressFileName(CanonicalPath(folder + "/default.dat"));
            std::ofstream(std::string((data + "/" + name).fn_str()), std::ios::binary) << progress;
        }
        return Spawn(binary, folder, home);
    }
};

// What the X server tells of a start, in seconds from the fork.
struct StartTimes
{
    double mapped = 0, painted = 0;
};

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Watches the X server's own events for a started program's 250 x 75
// window: its MapNotify (there is no window manager to redirect it) and the
// first drawing into it that the Damage extension reports. Nothing polls
// the server, which would slow what it measures on two cores.
class WindowWatch
{
public:
    WindowWatch() : m_display(XOpenDisplay(nullptr))
    {
        int error;
        m_ok = m_display && XDamageQueryExtension(m_display, &m_damageEvent, &error);
        if (!m_ok)
            return;
        XSetErrorHandler(IgnoreXErrors);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }

    ~WindowWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    bool IsOk() const { return m_ok; }

    // Starts `program`; its process id is left in `pid`. False when no
    // picture came within ten seconds.
    bool Start(const Program& program, pid_t& pid, StartTimes& times)
    {
        XSync(m_display, True);
        const auto start = std::chrono::steady_clock::now();
        const auto since = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        pid = program.Start();
        Window card = 0;
        while (since() < 10) {
            if (!XPending(m_display)) {
                pollfd connection = {ConnectionNumber(m_display), POLLIN, 0};
                poll(&connection, 1, 100);
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == CreateNotify) {
                // Before the window can be drawn into.
                XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == MapNotify && !card) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_display, event.xmap.window, &attributes)
                    && attributes.width == 250 && attributes.height == 75) {
                    card = event.xmap.window;
                    times.mapped = since();
                }
            } else if (event.type == m_damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XDamageSubtract(m_display, damage.damage, None, None);
                if (card && damage.drawable == card) {
                    times.painted = since();
                    return true;
                }
            }
        }
        return false;
    }

private:
    Display* m_display;
    bool m_ok = false;
    int m_damageEvent = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// From exec to the window mapped and to its first picture, for a bare frame
// and the card with a three-line and with the million-line dictionary,
// started in turn so that all three meet the same machine; medians. Then
// the running card's anonymous memory and its peak resident memory with
// each dictionary.
void BM_StartUp(benchmark::State& state)
{
    const std::string small = dataDir + "/dict-3.dat";
    std::ofstream(small) << "one\tодин\ntwo\tдва\nthree\tтри\n";
    constexpr size_t count = 5;
    const Program programs[count] = {
        {BARE_FRAME_BIN, "bare", small},
        {LEXARO_BIN, "small", small},
        {LEXARO_BIN, "large", DictionaryPath(1000000)},
        {LEXARO_BIN, "utf8", DictionaryPath(1000000, UTF8)},
        {LEXARO_BIN, "marked", DictionaryPath(1000000), MarksOfEveryTenth(DictionaryPath(1000000))}};
    const char* const names[count] = {"bare", "small", "large", "utf8", "marked"};
    WindowWatch watch;
    if (!watch.IsOk()) {
        state.SkipWithError("no X server with the Damage extension");
        return;
    }
    std::vector<double> mapped[count], painted[count];
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t n = 0; n < count; ++n) {
            const size_t which = (turn + n) % count;
            pid_t pid;
            StartTimes times;
            const bool shown = watch.Start(programs[which], pid, times);
            Stop(pid);
            if (!shown) {
                state.SkipWithError("no window appeared");
                return;
            }
            mapped[which].push_back(times.mapped);
            painted[which].push_back(times.painted);
        }
        ++turn;
        state.SetIterationTime(painted[1].back());
    }
    // Starts next to each other meet the same machine: the median of their
    // differences is steadier than the difference of the medians.
    const auto medianDifference = [](const std::vector<double>& later,
                                     const std::vector<double>& earlier) {
        std::vector<double> differences;
        for (size_t i = 0; i < later.size(); ++i)
            differences.push_back(later[i] - earlier[i]);
        return 1000 * Median(differences);
    };
    for (size_t which = 0; which < count; ++which) {
        state.counters[std::string(names[which]) + "_map_ms"] = 1000 * Median(mapped[which]);
        state.counters[std::string(names[which]) + "_paint_ms"] = 1000 * Median(painted[which]);
    }
    state.counters["small_bare_map_ms"] = medianDifference(mapped[1], mapped[0]);
    state.counters["small_bare_paint_ms"] = medianDifference(painted[1], painted[0]);
    state.counters["large_small_map_ms"] = medianDifference(mapped[2], mapped[1]);
    state.counters["large_small_paint_ms"] = medianDifference(painted[2], painted[1]);
    state.counters["utf8_large_map_ms"] = medianDifference(mapped[3], mapped[2]);
    state.counters["utf8_large_paint_ms"] = medianDifference(painted[3], painted[2]);
    state.counters["marked_large_map_ms"] = medianDifference(mapped[4], mapped[2]);
    state.counters["marked_large_paint_ms"] = medianDifference(painted[4], painted[2]);
    for (size_t which = 1; which < count; ++which) {
        pid_t pid;
        StartTimes times;
        watch.Start(programs[which], pid, times);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::string process = std::to_string(pid);
        state.counters[std::string(names[which]) + "_anon_kib"] = StatusKiB(process, "RssAnon");
        state.counters[std::string(names[which]) + "_peak_kib"] = StatusKiB(process, "VmHWM");
        Stop(pid);
    }
}

double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which ends with ')': utime is the 12th, stime the 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The card at the default interval, left alone on the desktop.
void BM_IdleLoad(benchmark::State& state)
{
    const Program program(LEXARO_BIN, "idle", SAMPLE_DICTIONARY);
    WindowWatch watch;
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        pid_t pid;
        StartTimes times;
        if (!watch.Start(program, pid, times)) {
            Stop(pid);
            state.SkipWithError("no card appeared");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double before = CpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double used = CpuSeconds(pid) - before;
        Stop(pid);
        state.SetIterationTime(seconds);
        state.counters["core_percent"] = 100.0 * used / seconds;
    }
}

// Prints Google Benchmark's table, then the figures side by side.
class SideBySide : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_runs[run.benchmark_name()] = run;
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%10s  %12s %12s %8s   %14s %14s\n", "lines", "store load", "wxTextFile",
                    "faster", "store memory", "wxTextFile mem");
        for (int lines : SIZES) {
            const std::string n = "/" + std::to_string(lines);
            const Run* store = Find("BM_LoadStore" + n + "/0");
            const Run* text = Find("BM_LoadTextFile" + n);
            if (!store || !text)
                continue;
            const double storeMs = Millis(*store), textMs = Millis(*text);
            std::printf("%10d  %9.2f ms %9.2f ms %7.1fx   %7.2f x file %7.2f x file\n", lines,
                        storeMs, textMs, textMs / storeMs,
                        memoryKept["store/" + std::to_string(lines)],
                        memoryKept["text/" + std::to_string(lines)]);
        }
        std::printf("\nthe same pairs in each encoding (memory against the UTF-8 file):\n"
                    "%10s  %14s %12s %12s   %14s %14s\n",
                    "lines", "Windows-1251", "UTF-8", "UTF-16", "UTF-8 memory", "UTF-16 memory");
        for (int lines : SIZES) {
            const std::string n = "/" + std::to_string(lines) + "/";
            const Run* runs[] = {Find("BM_LoadStore" + n + "0"), Find("BM_LoadStore" + n + "1"),
                                 Find("BM_LoadStore" + n + "2")};
            if (!runs[0] || !runs[1] || !runs[2])
                continue;
            std::printf("%10d  %11.2f ms %9.2f ms %9.2f ms   %7.2f x file %7.2f x file\n", lines,
                        Millis(*runs[0]), Millis(*runs[1]), Millis(*runs[2]),
                        memoryKept["UTF-8/" + std::to_string(lines)],
                        memoryKept["UTF-16/" + std::to_string(lines)]);
        }
        const Run* startUp =
            Find("BM_StartUp/iterations:" + std::to_string(START_UPS) + "/manual_time");
        if (!startUp)
            return;
        const auto at = [startUp](const char* counter) {
            return startUp->counters.at(counter).value;
        };
        std::printf("\nstart-up from outside, medians of %d alternating starts (ms from exec):\n",
                    START_UPS);
        std::printf("%26s %10s %10s\n", "", "mapped", "picture");
        std::printf("%26s %10.1f %10.1f\n", "bare frame", at("bare_map_ms"), at("bare_paint_ms"));
        std::printf("%26s %10.1f %10.1f\n", "card, 3 lines", at("small_map_ms"),
                    at("small_paint_ms"));
        std::printf("%26s %10.1f %10.1f\n", "card, 1,000,000 lines", at("large_map_ms"),
                    at("large_paint_ms"));
        std::printf("%26s %10.1f %10.1f\n", "card, the same in UTF-8", at("utf8_map_ms"),
                    at("utf8_paint_ms"));
        std::printf("medians of the differences between neighbouring starts:\n");
        std::printf("%26s %+9.1f%% %+9.1f%%\n", "card (3 lines) - bare",
                    100 * at("small_bare_map_ms") / at("bare_map_ms"),
                    100 * at("small_bare_paint_ms") / at("bare_paint_ms"));
        std::printf("%26s %+7.1fms %+7.1fms\n", "1,000,000 lines - 3 lines",
                    at("large_small_map_ms"), at("large_small_paint_ms"));
        std::printf("%26s %+7.1fms %+7.1fms\n", "UTF-8 - Windows-1251", at("utf8_large_map_ms"),
                    at("utf8_large_paint_ms"));
        std::printf("%26s %+7.1fms %+7.1fms\n", "100,000 marks - none", at("marked_large_map_ms"),
                    at("marked_large_paint_ms"));
        const double file = FileBytes(1000000) / 1024;
        std::printf("running card, 1,000,000 lines against 3: anonymous memory %+.1f MiB "
                    "(%.2f x file), peak resident %+.1f MiB (%.2f x file)\n",
                    (at("large_anon_kib") - at("small_anon_kib")) / 1024,
                    (at("large_anon_kib") - at("small_anon_kib")) / file,
                    (at("large_peak_kib") - at("small_peak_kib")) / 1024,
                    (at("large_peak_kib") - at("small_peak_kib")) / file);
        std::printf("running card, 100,000 marks against none: anonymous memory %+.1f MiB, "
                    "peak resident %+.1f MiB\n",
                    (at("marked_anon_kib") - at("large_anon_kib")) / 1024,
                    (at("marked_peak_kib") - at("large_peak_kib")) / 1024);
        const double utf8File = FileBytes(1000000, UTF8) / 1024;
        std::printf("the same in UTF-8 against 3 lines: anonymous memory %+.1f MiB "
                    "(%.2f x file), peak resident %+.1f MiB (%.2f x file)\n",
                    (at("utf8_anon_kib") - at("small_anon_kib")) / 1024,
                    (at("utf8_anon_kib") - at("small_anon_kib")) / utf8File,
                    (at("utf8_peak_kib") - at("small_peak_kib")) / 1024,
                    (at("utf8_peak_kib") - at("small_peak_kib")) / utf8File);
    }

private:
    const Run* Find(const std::string& name) const
    {
        const auto found = m_runs.find(name);
        return found == m_runs.end() ? nullptr : &found->second;
    }

    static double Millis(const Run& run)
    {
        return run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
    }

    std::map<std::string, Run> m_runs;
};

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

} // namespace

BENCHMARK(BM_LoadStore)
    ->ArgsProduct({{1000, 100000, 1000000}, {CP1251, UTF8, UTF16}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextFile)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLine)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_PickWithMarks)->Arg(0)->Arg(1);
BENCHMARK(BM_LoadMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotationStep)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp)->Iterations(START_UPS)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleLoad)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }

    char pattern[] = "/tmp/lexaro-bench-XXXXXX";
    dataDir = mkdtemp(pattern);
    GenerateDictionaries();
    MeasureMemory();

    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    wxFileName::Rmdir(dataDir, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return 0;
}
