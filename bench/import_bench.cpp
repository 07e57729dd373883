// lexaro-import against the programs a user would otherwise put together, on
// a generated list of a million pairs: the conversion into UTF-8 against
// `cut`, into Windows-1251 against `iconv | cut`, and --check against the
// card's own load of the dictionary; and on FreeDict's German-English
// dictionary (Debian's dict-freedict-deu-eng), the conversion against
// `zcat | iconv`, which decompresses and decodes it. Each pair of rows runs
// side by side; the commands are timed from outside with their peak memory.
#include "command_timer.h"

#include "core/dictionary_file.h"
#include "import/import.h"

#include <benchmark/benchmark.h>

#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

const int LIST_LINES = 1000000;

// The files of the bench, made once and removed at the end.
class ImportFiles
{
public:
    ImportFiles()
    {
        char pattern[] = "/tmp/lexaro-import-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        // Random pairs, as a word list has them: a Latin term of 3 to 12
        // letters, a tab, a Cyrillic translation of 3 to 14 letters.
        std::mt19937 random(7);
        std::ofstream list(List(), std::ios::binary);
        std::string line;
        for (int i = 0; i < LIST_LINES; ++i) {
            line.clear();
            for (int k = 3 + static_cast<int>(random() % 10); k > 0; --k)
                line += static_cast<char>('a' + random() % 26);
            line += '\t';
            for (int k = 3 + static_cast<int>(random() % 12); k > 0; --k) {
                const unsigned letter = 0x430 + random() % 32;
                line += static_cast<char>(0xC0 | letter >> 6);
                line += static_cast<char>(0x80 | (letter & 0x3F));
            }
            line += '\n';
            list << line;
        }
        list.close();
        // The dictionary the tool writes of it, for --check and the card.
        std::ostringstream out, err;
        RunImport({List(), "-o", Dictionary()}, out, err);
    }
    ~ImportFiles() { wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE); }

    std::string List() const { return m_folder + "/list.txt"; }
    std::string Output() const { return m_folder + "/out.dat"; }
    std::string Dictionary() const { return m_folder + "/dictionary.dat"; }

private:
    std::string m_folder;
};

const ImportFiles& Files()
{
    static const ImportFiles files;
    return files;
}

// Times `command` in each iteration, with its peak memory as a counter.
void TimeCommands(benchmark::State& state, const std::string& command)
{
    double peak = 0;
    for (auto _ : state) {
        const CommandRun run = TimeCommand(command);
        if (run.status != 0 && run.status != 1) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakBytes);
    }
    state.counters["peak_MiB"] = peak / (1024 * 1024);
}

// Row 0 is lexaro-import, row 1 what it is weighed against.
void BM_ImportToUtf8(benchmark::State& state)
{
    const ImportFiles& files = Files();
    TimeCommands(state, state.range(0) == 0 ? std::string(LEXARO_IMPORT_BIN) + " " + files.List()
                                                  + " -o " + files.Output() + " 2>/dev/null"
                                            : "cut -f1,2 " + files.List() + " > /dev/null");
}

void BM_ImportToWindows1251(benchmark::State& state)
{
    const ImportFiles& files = Files();
    TimeCommands(state,
                 state.range(0) == 0
                     ? std::string(LEXARO_IMPORT_BIN) + " --output-encoding windows-1251 "
                           + files.List() + " -o " + files.Output() + " 2>/dev/null"
                     : "iconv -f utf-8 -t cp1251 " + files.List() + " | cut -f1,2 > /dev/null");
}

// Row 0 is --check, run in this process, row 1 the card's own load.
void BM_CheckAgainstLoad(benchmark::State& state)
{
    const wxString dictionary = Files().Dictionary();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            std::ostringstream out, err;
            if (RunImport({"--check", dictionary}, out, err) != IMPORT_OK)
                state.SkipWithError("--check failed");
        } else {
            DictionaryFile store;
            if (!store.Open(dictionary))
                state.SkipWithError("cannot load");
            benchmark::DoNotOptimize(store.GetLineCount());
        }
    }
}

const char* const FREEDICT_DEU_ENG = "/usr/share/dictd/freedict-deu-eng.dict.dz";

// The dictionary's uncompressed size, as its gzip trailer gives it (modulo
// 4 GiB, which it is far below); 0 when it cannot be read.
double UncompressedSize(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char size[4] = {0, 0, 0, 0};
    if (!file.seekg(-4, std::ios::end) || !file.read(reinterpret_cast<char*>(size), 4))
        return 0;
    return static_cast<double>(uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16
                               | uint32_t(size[3]) << 24);
}

// Row 0 is lexaro-import, row 1 `zcat | iconv`; the peak memory is also
// given as a multiple of the uncompressed dictionary.
void BM_DictdAgainstZcat(benchmark::State& state)
{
    const double text = UncompressedSize(FREEDICT_DEU_ENG);
    if (text == 0) {
        state.SkipWithError("no dict-freedict-deu-eng installed");
        return;
    }
    TimeCommands(state, state.range(0) == 0
                            ? std::string(LEXARO_IMPORT_BIN) + " " + FREEDICT_DEU_ENG + " -o "
                                  + Files().Output() + " 2>/dev/null"
                            : std::string("zcat ") + FREEDICT_DEU_ENG
                                  + " | iconv -f utf-8 -t utf-16 > /dev/null");
    state.counters["peak_vs_text"] = state.counters["peak_MiB"] * 1024 * 1024 / text;
}

} // namespace

BENCHMARK(BM_DictdAgainstZcat)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportToUtf8)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportToWindows1251)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAgainstLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
