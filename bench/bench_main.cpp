// Measures the dictionary store against the toolkit's text-file reader on
// the same generated files (time, and memory kept in a fresh process), the
// store with the same pairs in Windows-1251, UTF-8 and UTF-16, one rotation
// step of a real card, the real program's start-up from outside (a bare
// frame, the card with three lines and with a million, in Windows-1251 and
// in UTF-8, started through `lexaro` as the user starts it, and with three
// lines started directly) with the running card's memory, commands handed to
// the running card from the command line against programs that end at once,
// and the card's idle processor load.
#include "card/card.h"
#include "card/dictionary.h"
#include "card/settings.h"
#include "core/encoding.h"
#include "core/entry.h"
#include "core/pair_keys.h"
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

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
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
// Rounds of commands that the command medians are taken of, the commands
// sent in a row to see the card stay responsive and its memory flat, and the
// round trips timed after them.
const int COMMAND_ROUNDS = 41;
const int COMMANDS_IN_A_ROW = 200;
const int ROUNDS_AFTER = 21;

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
    const TextEncoding expected[] = {TextEncoding::Windows1251, TextEncoding::Utf8,
                                     TextEncoding::Utf16Le};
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

// The runtime folder of a program with `home` as HOME, where the card keeps
// the socket that commands reach it at.
std::string RuntimeFolder(const std::string& home)
{
    return home + "/runtime";
}

// Starts `program` in `folder` with `home` as HOME and returns its process id.
pid_t Spawn(const char* program, const std::string& folder, const std::string& home)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", RuntimeFolder(home).c_str(), 1);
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

// A folder to start a program in, with a HOME and a runtime folder of its
// own and `dictionary` as its default.dat; every program puts its 250 x 75
// window at (100, 100).
struct Program
{
    const char* binary;
    std::string folder, home;
    // The progress file the card finds for its dictionary; none where empty.
    std::string progress;
    // The configuration file.
    std::string configuration = "[Window]\nPosX=100\nPosY=100\n";

    Program(const char* binary, const char* name, const std::string& dictionary,
            const std::string& progress = std::string())
        : binary(binary), folder(dataDir + "/" + name), home(folder + "/home"), progress(progress)
    {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxCopyFile(dictionary, folder + "/default.dat");
    }

    // A killed card leaves its instance lock and its socket behind; each
    // start begins clean.
    pid_t Start() const
    {
        wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(home);
        mkdir(RuntimeFolder(home).c_str(), 0700);
        std::ofstream(home + "/.Lexaro v2.0") << configuration;
        if (!progress.empty()) {
            const wxString data = home + "/.local/share/lexaro";
            wxFileName::Mkdir(data, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            const wxString name = ProgressFileName(CanonicalPath(folder + "/default.dat"));
            std::ofstream(std::string((data + "/" + name).fn_str()), std::ios::binary) << progress;
        }
        return Spawn(binary, folder, home);
    }
};

// A command line run with the environment that a program's card has (its
// HOME and runtime folder), its output discarded. All of it is made
// beforehand, so that a timed start does no more than a shell's would.
class CommandLine
{
public:
    CommandLine(const Program& program, std::vector<std::string> arguments)
        : m_arguments(std::move(arguments))
    {
        for (char** variable = environ; *variable; ++variable) {
            if (std::strncmp(*variable, "HOME=", 5) != 0
                && std::strncmp(*variable, "XDG_RUNTIME_DIR=", 16) != 0)
                m_environment.push_back(*variable);
        }
        m_environment.push_back("HOME=" + program.home);
        m_environment.push_back("XDG_RUNTIME_DIR=" + RuntimeFolder(program.home));
        for (std::string& argument : m_arguments)
            m_argv.push_back(&argument[0]);
        m_argv.push_back(nullptr);
        for (std::string& variable : m_environment)
            m_envp.push_back(&variable[0]);
        m_envp.push_back(nullptr);
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, STDOUT_FILENO, STDERR_FILENO);
    }
    ~CommandLine() { posix_spawn_file_actions_destroy(&m_actions); }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Its process id, or -1. posix_spawn does not copy the bench's large
    // address space, as a fork would.
    pid_t Start() const
    {
        pid_t pid;
        return posix_spawn(&pid, m_argv[0], &m_actions, nullptr, m_argv.data(), m_envp.data()) == 0
                   ? pid
                   : -1;
    }

private:
    std::vector<std::string> m_arguments, m_environment;
    std::vector<char*> m_argv, m_envp;
    posix_spawn_file_actions_t m_actions;
};

// What the X server tells of a start, in seconds from the fork.
struct StartTimes
{
    double mapped = 0, painted = 0;
};

// How a command went, in seconds from its start.
struct CommandTimes
{
    double exited = 0, painted = 0;
    // Its exit status; -1 when it was killed.
    int status = -1;
};

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Watches the X server's own events for a started program's 250 x 75
// window: its MapNotify (there is no window manager to redirect it) and the
// first drawing into it that the Damage extension reports, and then the
// drawings that follow a command. Nothing polls the server, which would slow
// what it measures on two cores.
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
        m_card = 0;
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
            } else if (event.type == MapNotify && !m_card) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_display, event.xmap.window, &attributes)
                    && attributes.width == 250 && attributes.height == 75) {
                    m_card = event.xmap.window;
                    times.mapped = since();
                }
            } else if (event.type == m_damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XDamageSubtract(m_display, damage.damage, None, None);
                if (m_card && damage.drawable == m_card) {
                    times.painted = since();
                    return true;
                }
            }
        }
        return false;
    }

    // Runs `command` and times it from its start: to its exit and, where
    // `picture` is asked for, to the next drawing into the window that the
    // last Start found. False when it did not end, or no picture came,
    // within ten seconds.
    bool Run(const CommandLine& command, bool picture, CommandTimes& times)
    {
        // A picture from before the command is no answer to it.
        Drain();
        const auto start = std::chrono::steady_clock::now();
        const auto since = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        const pid_t pid = command.Start();
        if (pid < 0)
            return false;
        // A descriptor that poll finds readable once the process ends (the
        // C library's header for it lacks C linkage).
        const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (process < 0) {
            Stop(pid);
            return false;
        }
        bool exited = false, painted = !picture;
        while (!(exited && painted) && since() < 10) {
            if (!painted && XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == m_damageEvent + XDamageNotify) {
                    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                    XDamageSubtract(m_display, damage.damage, None, None);
                    if (damage.drawable == m_card) {
                        times.painted = since();
                        painted = true;
                    }
                }
                continue;
            }
            // Whichever comes first: the command's end or the X server's word.
            pollfd entries[2] = {{exited ? -1 : process, POLLIN, 0},
                                 {painted ? -1 : ConnectionNumber(m_display), POLLIN, 0}};
            poll(entries, 2, 100);
            if (entries[0].revents) {
                int status = 0;
                waitpid(pid, &status, 0);
                times.exited = since();
                times.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                exited = true;
            }
        }
        close(process);
        if (!exited)
            Stop(pid);
        return exited && painted;
    }

    // Takes in what the X server has told so far.
    void Drain()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_damageEvent + XDamageNotify)
                XDamageSubtract(m_display,
                                reinterpret_cast<const XDamageNotifyEvent&>(event).damage, None,
                                None);
        }
    }

private:
    Display* m_display;
    bool m_ok = false;
    int m_damageEvent = 0;
    // The started program's window, once mapped.
    Window m_card = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Runs next to each other meet the same machine: the median of their
// differences is steadier than the difference of the medians. In ms.
double MedianDifference(const std::vector<double>& later, const std::vector<double>& earlier)
{
    std::vector<double> differences;
    for (size_t i = 0; i < later.size() && i < earlier.size(); ++i)
        differences.push_back(later[i] - earlier[i]);
    return 1000 * Median(differences);
}

// From exec to the window mapped and to its first picture, for a bare frame,
// the card started as the user starts it (`lexaro`, which execs the card)
// with a three-line and with the million-line dictionary, and the card with
// three lines started directly, without the launcher: started in turn so
// that all meet the same machine; medians. Then the running card's
// anonymous memory and its peak resident memory with each dictionary.
void BM_StartUp(benchmark::State& state)
{
    const std::string small = dataDir + "/dict-3.dat";
    std::ofstream(small) << "one\tодин\ntwo\tдва\nthree\tтри\n";
    constexpr size_t count = 6;
    const Program programs[count] = {
        {BARE_FRAME_BIN, "bare", small},
        {LEXARO_BIN, "small", small},
        {LEXARO_BIN, "large", DictionaryPath(1000000)},
        {LEXARO_BIN, "utf8", DictionaryPath(1000000, UTF8)},
        {LEXARO_BIN, "marked", DictionaryPath(1000000), MarksOfEveryTenth(DictionaryPath(1000000))},
        {LEXARO_CARD_BIN, "direct", small}};
    const char* const names[count] = {"bare", "small", "large", "utf8", "marked", "direct"};
    // The card started directly is the same card as "small": its memory is
    // not measured again.
    constexpr size_t measuredMemory = 5;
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
    for (size_t which = 0; which < count; ++which) {
        state.counters[std::string(names[which]) + "_map_ms"] = 1000 * Median(mapped[which]);
        state.counters[std::string(names[which]) + "_paint_ms"] = 1000 * Median(painted[which]);
    }
    state.counters["small_bare_map_ms"] = MedianDifference(mapped[1], mapped[0]);
    state.counters["small_bare_paint_ms"] = MedianDifference(painted[1], painted[0]);
    state.counters["large_small_map_ms"] = MedianDifference(mapped[2], mapped[1]);
    state.counters["large_small_paint_ms"] = MedianDifference(painted[2], painted[1]);
    state.counters["utf8_large_map_ms"] = MedianDifference(mapped[3], mapped[2]);
    state.counters["utf8_large_paint_ms"] = MedianDifference(painted[3], painted[2]);
    state.counters["marked_large_map_ms"] = MedianDifference(mapped[4], mapped[2]);
    state.counters["marked_large_paint_ms"] = MedianDifference(painted[4], painted[2]);
    state.counters["small_direct_map_ms"] = MedianDifference(mapped[1], mapped[5]);
    state.counters["small_direct_paint_ms"] = MedianDifference(painted[1], painted[5]);
    for (size_t which = 1; which < measuredMemory; ++which) {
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

// The first `count` lines of the `lines`-line dictionary, as a file of their own.
std::string FirstLines(long lines, long count)
{
    const std::string path = dataDir + "/dict-" + std::to_string(count) + ".dat";
    std::ifstream in(DictionaryPath(lines), std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (long i = 0; i < count && std::getline(in, line); ++i)
        out << line << '\n';
    return path;
}

// The card's resident and anonymous memory, in KiB, as counters.
void CountMemory(benchmark::State& state, pid_t pid, const std::string& when)
{
    const std::string process = std::to_string(pid);
    state.counters["rss_" + when + "_kib"] = StatusKiB(process, "VmRSS");
    state.counters["anon_" + when + "_kib"] = StatusKiB(process, "RssAnon");
}

// The times of commands run in turn: `lexaro --next` with the card's
// picture, and the programs it is weighed against, which end at once.
struct CommandRounds
{
    static constexpr size_t COUNT = 3;
    std::vector<double> exited[COUNT], painted;

    // One round, begun at the next command each time, so that each meets
    // the machine as the others do; false when a command failed or the card
    // did not repaint.
    bool Run(WindowWatch& watch, const CommandLine* const (&commands)[COUNT])
    {
        const size_t turn = exited[0].size();
        for (size_t n = 0; n < COUNT; ++n) {
            const size_t which = (turn + n) % COUNT;
            CommandTimes times;
            if (!watch.Run(*commands[which], which == 0, times) || times.status != 0)
                return false;
            exited[which].push_back(times.exited);
            if (which == 0)
                painted.push_back(times.painted);
        }
        return true;
    }
};

// Commands from the command line to the running card with 5,000 lines:
// `lexaro --next` from its start to its exit and to the card's next picture,
// in turn with `lexaro --version`, the same program ending at once, and
// `lexaro-import --help`, a program on the toolkit's base; medians. Then
// COMMANDS_IN_A_ROW commands in a row, each sent as the one before ends,
// with the card's memory before and after them, and the rounds again.
void BM_Commands(benchmark::State& state)
{
    Program program(LEXARO_BIN, "commands", FirstLines(100000, 5000));
    // Only the commands change the pair: each starts the interval anew.
    program.configuration += "[General]\nTimerInterval=30000\n";
    WindowWatch watch;
    if (!watch.IsOk()) {
        state.SkipWithError("no X server with the Damage extension");
        return;
    }
    pid_t pid;
    StartTimes started;
    if (!watch.Start(program, pid, started)) {
        Stop(pid);
        state.SkipWithError("no card appeared");
        return;
    }
    // What the card does after its first picture (the tray icon, the
    // release of its start-up heap) is over.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    CountMemory(state, pid, "start");
    const CommandLine next(program, {LEXARO_BIN, "--next"});
    const CommandLine version(program, {LEXARO_BIN, "--version"});
    const CommandLine help(program, {LEXARO_IMPORT_BIN, "--help"});
    const CommandLine* const commands[CommandRounds::COUNT] = {&next, &version, &help};
    CommandRounds rounds;
    for (auto _ : state) {
        if (!rounds.Run(watch, commands)) {
            Stop(pid);
            state.SkipWithError("a command failed, or the card did not repaint");
            return;
        }
        state.SetIterationTime(rounds.exited[0].back());
    }
    state.counters["next_exit_ms"] = 1000 * Median(rounds.exited[0]);
    state.counters["next_paint_ms"] = 1000 * Median(rounds.painted);
    state.counters["version_exit_ms"] = 1000 * Median(rounds.exited[1]);
    state.counters["import_help_exit_ms"] = 1000 * Median(rounds.exited[2]);
    state.counters["next_version_exit_ms"] = MedianDifference(rounds.exited[0], rounds.exited[1]);
    state.counters["next_paint_exit_ms"] = MedianDifference(rounds.painted, rounds.exited[0]);

    CountMemory(state, pid, "before");
    int failed = 0;
    double inARow = 0;
    for (int i = 0; i < COMMANDS_IN_A_ROW; ++i) {
        CommandTimes times;
        if (!watch.Run(next, false, times) || times.status != 0)
            ++failed;
        inARow += times.exited;
    }
    // The last picture they asked for is out.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    CountMemory(state, pid, "after");
    CommandRounds after;
    for (int i = 0; i < ROUNDS_AFTER && failed == 0; ++i) {
        if (!after.Run(watch, commands))
            ++failed;
    }
    Stop(pid);
    if (failed > 0) {
        state.SkipWithError("a command failed after the first rounds, or the card did not repaint");
        return;
    }
    state.counters["in_a_row_ms"] = 1000 * inARow / COMMANDS_IN_A_ROW;
    state.counters["after_exit_ms"] = 1000 * Median(after.exited[0]);
    state.counters["after_paint_ms"] = 1000 * Median(after.painted);
    state.counters["after_next_version_exit_ms"] =
        MedianDifference(after.exited[0], after.exited[1]);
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
        if (const Run* startUp =
                Find("BM_StartUp/iterations:" + std::to_string(START_UPS) + "/manual_time"))
            PrintStartUp(*startUp);
        if (const Run* commands =
                Find("BM_Commands/iterations:" + std::to_string(COMMAND_ROUNDS) + "/manual_time"))
            PrintCommands(*commands);
    }

private:
    static void PrintStartUp(const Run& startUp)
    {
        const auto at = [&startUp](const char* counter) {
            return startUp.counters.at(counter).value;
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
        std::printf("%26s %10.1f %10.1f\n", "card, 3 lines, directly", at("direct_map_ms"),
                    at("direct_paint_ms"));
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
        std::printf("%26s %+7.1fms %+7.1fms\n", "through lexaro - directly",
                    at("small_direct_map_ms"), at("small_direct_paint_ms"));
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

    static void PrintCommands(const Run& commands)
    {
        // A run that failed has no figures.
        if (!commands.counters.count("after_exit_ms"))
            return;
        const auto at = [&commands](const char* counter) {
            return commands.counters.at(counter).value;
        };
        std::printf("\ncommands to the running card (5,000 lines), medians of %d rounds in turn "
                    "(ms from the start):\n",
                    COMMAND_ROUNDS);
        std::printf("%26s %10s %10s\n", "", "exit", "picture");
        std::printf("%26s %10.1f %10.1f\n", "lexaro --next", at("next_exit_ms"),
                    at("next_paint_ms"));
        std::printf("%26s %10.1f\n", "lexaro --version", at("version_exit_ms"));
        std::printf("%26s %10.1f\n", "lexaro-import --help", at("import_help_exit_ms"));
        std::printf("medians of the differences: --next - --version %+.1f ms, "
                    "picture - exit of --next %+.1f ms\n",
                    at("next_version_exit_ms"), at("next_paint_exit_ms"));
        std::printf("%d --next in a row: %.1f ms each; then, medians of %d rounds: --next "
                    "%.1f ms to the exit, %.1f ms to the picture, %+.1f ms against --version\n",
                    COMMANDS_IN_A_ROW, at("in_a_row_ms"), ROUNDS_AFTER, at("after_exit_ms"),
                    at("after_paint_ms"), at("after_next_version_exit_ms"));
        std::printf("the card's memory (KiB)   %10s %10s %10s\n", "started", "before", "after");
        std::printf("%26s %10.0f %10.0f %10.0f\n", "resident", at("rss_start_kib"),
                    at("rss_before_kib"), at("rss_after_kib"));
        std::printf("%26s %10.0f %10.0f %10.0f\n", "anonymous", at("anon_start_kib"),
                    at("anon_before_kib"), at("anon_after_kib"));
    }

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
BENCHMARK(BM_Commands)->Iterations(COMMAND_ROUNDS)->UseManualTime()->Unit(benchmark::kMillisecond);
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
