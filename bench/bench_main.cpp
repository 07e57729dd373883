// Measures the dictionary store against the toolkit's text-file reader on
// the same generated files, one rotation step of a real card, the card's
// start-up against a bare frame, and the card's idle processor load.
#include "card.h"
#include "dictionary.h"
#include "settings.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/strconv.h>
#include <wx/textfile.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

std::string dataDir;

std::string DictionaryPath(long lines)
{
    return dataDir + "/dict-" + std::to_string(lines) + ".dat";
}

// Random pairs: a Latin term, a tab, a Cyrillic translation in Windows-1251.
void GenerateDictionaries()
{
    std::mt19937 random(42);
    for (int lines : SIZES) {
        std::ofstream out(DictionaryPath(lines), std::ios::binary);
        std::string line;
        for (int i = 0; i < lines; ++i) {
            line.clear();
            for (int n = 4 + random() % 9; n > 0; --n)
                line += static_cast<char>('a' + random() % 26);
            line += '\t';
            for (int n = 4 + random() % 9; n > 0; --n)
                line += static_cast<char>(0xE0 + random() % 32);
            line += '\n';
            out << line;
        }
    }
}

double FileBytes(long lines)
{
    return static_cast<double>(wxFileName::GetSize(DictionaryPath(lines)).GetValue());
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ReportMemory(benchmark::State& state, size_t added)
{
    state.counters["MiB"] = static_cast<double>(added) / (1 << 20);
    state.counters["per_file_byte"] = static_cast<double>(added) / FileBytes(state.range(0));
}

void BM_LoadStore(benchmark::State& state)
{
    const wxString path = DictionaryPath(state.range(0));
    size_t added = 0;
    for (auto _ : state) {
        DictionaryFile store;
        const size_t before = HeapInUse();
        if (!store.Open(path))
            state.SkipWithError("cannot load");
        added = HeapInUse() - before;
        benchmark::DoNotOptimize(store.GetLineCount());
    }
    ReportMemory(state, added);
}

void BM_LoadTextFile(benchmark::State& state)
{
    const wxString path = DictionaryPath(state.range(0));
    size_t added = 0;
    for (auto _ : state) {
        wxTextFile file;
        const size_t before = HeapInUse();
        if (!file.Open(path, wxCSConv(wxFONTENCODING_CP1251)))
            state.SkipWithError("cannot load");
        added = HeapInUse() - before;
        benchmark::DoNotOptimize(file.GetLineCount());
    }
    ReportMemory(state, added);
}

// What the card does to choose a pair: a random line, the comment check, the split.
void BM_PickLine(benchmark::State& state)
{
    DictionaryFile store;
    store.Open(DictionaryPath(state.range(0)));
    wxString term, translation;
    for (auto _ : state) {
        SplitEntry(PickEntryLine(store), term, translation);
        benchmark::DoNotOptimize(term);
    }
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

// The screen pixel at (x, y), as 0xRRGGBB.
unsigned long ScreenPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Waits until the screen shows `colour` at (x, y); false after 10 s.
bool WaitForPixel(Display* display, int x, int y, unsigned long colour)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ScreenPixel(display, x, y) == colour)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A folder to start a program in, with a HOME of its own; both programs put
// their window at (100, 100).
struct Program
{
    const char* binary;
    std::string folder, home;

    Program(const char* binary, const char* name)
        : binary(binary), folder(dataDir + "/" + name), home(folder + "/home")
    {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxCopyFile(SAMPLE_DICTIONARY, folder + "/default.dat");
    }

    // A killed card leaves its instance lock behind; each start begins clean.
    void Clean() const
    {
        wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(home);
        std::ofstream(home + "/.Lexaro v2.0") << "[Window]\nPosX=100\nPosY=100\n";
    }

    pid_t Start() const
    {
        Clean();
        return Spawn(binary, folder, home);
    }
};

// From exec to the window's first picture on the screen (the card paints its
// texts in the same paint as its yellow field). Each iteration starts the
// bare frame and then the card, so that both meet the same machine; the
// iteration's time is the card's, and the medians of both are reported.
void BM_StartUp(benchmark::State& state)
{
    const Program bare(BARE_FRAME_BIN, "bare"), card(LEXARO_BIN, "card");
    Display* display = XOpenDisplay(nullptr);
    const int x = 110, y = 110;
    const unsigned long empty = ScreenPixel(display, x, y);

    // The bare frame's colour comes from the desktop theme: learn it once.
    pid_t pid = bare.Start();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const unsigned long bareColour = ScreenPixel(display, x, y);
    Stop(pid);
    WaitForPixel(display, x, y, empty);
    if (bareColour == empty || empty == 0xFFFF00)
        state.SkipWithError("the windows cannot be told from the empty screen");

    const auto timeStart = [&](const Program& program, unsigned long colour, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t started = program.Start();
        const bool shown = WaitForPixel(display, x, y, colour);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Stop(started);
        WaitForPixel(display, x, y, empty);
        return shown;
    };
    std::vector<double> bareTimes, cardTimes;
    for (auto _ : state) {
        double bareSeconds, cardSeconds;
        if (!timeStart(bare, bareColour, bareSeconds) || !timeStart(card, 0xFFFF00, cardSeconds)) {
            state.SkipWithError("no window appeared");
            break;
        }
        bareTimes.push_back(bareSeconds);
        cardTimes.push_back(cardSeconds);
        state.SetIterationTime(cardSeconds);
    }
    XCloseDisplay(display);

    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    const double bareMedian = median(bareTimes), cardMedian = median(cardTimes);
    state.counters["bare_ms"] = 1000 * bareMedian;
    state.counters["card_ms"] = 1000 * cardMedian;
    state.counters["card_vs_bare_pct"] = bareMedian > 0 ? 100 * (cardMedian / bareMedian - 1) : 0;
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
    const Program program(LEXARO_BIN, "idle");
    Display* display = XOpenDisplay(nullptr);
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        const pid_t pid = program.Start();
        if (!WaitForPixel(display, 110, 110, 0xFFFF00)) {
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
    XCloseDisplay(display);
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
            const Run* store = Find("BM_LoadStore" + n);
            const Run* text = Find("BM_LoadTextFile" + n);
            if (!store || !text)
                continue;
            const double storeMs = Millis(*store), textMs = Millis(*text);
            std::printf("%10d  %9.2f ms %9.2f ms %7.1fx   %7.2f x file %7.2f x file\n", lines,
                        storeMs, textMs, textMs / storeMs,
                        store->counters.at("per_file_byte").value,
                        text->counters.at("per_file_byte").value);
        }
        if (const Run* startUp = Find("BM_StartUp/iterations:25/manual_time"))
            std::printf("\nstart-up (medians): bare frame %.1f ms, card %.1f ms (%+.1f %%)\n",
                        startUp->counters.at("bare_ms").value,
                        startUp->counters.at("card_ms").value,
                        startUp->counters.at("card_vs_bare_pct").value);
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

BENCHMARK(BM_LoadStore)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextFile)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLine)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_RotationStep)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp)->Iterations(25)->UseManualTime()->Unit(benchmark::kMillisecond);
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

    SideBySide reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    wxFileName::Rmdir(dataDir, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return 0;
}
