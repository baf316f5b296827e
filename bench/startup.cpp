// Cold start of the client: the time from starting `ludo --headless --drive` to its answer to the first
// request, which the client reads only once its first scene is loaded. Each run uses a fresh data folder
// (no store, no device id, no caches), the way a first start on a device does. Also reports the start-up
// of a second run on the same folder.
//
//     bench_startup [--benchmark_min_time=…] [LUDO=path/to/ludo]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path ClientProgram() {
    if (const char* given = std::getenv("LUDO")) return given;
    return fs::read_symlink("/proc/self/exe").parent_path() / "ludo";
}

// Starts the client on `dataDir`, asks for the active scene and returns the seconds until the answer
// (negative when the client did not answer).
double StartOnce(const fs::path& program, const fs::path& dataDir) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        const std::string dir = dataDir.string();
        ::execl(program.c_str(), program.c_str(), "--headless", "--drive", "--data-dir", dir.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const char request[] = "{\"cmd\":\"scene\"}\n";
    double seconds = -1;
    if (::write(in[1], request, sizeof request - 1) == static_cast<ssize_t>(sizeof request - 1)) {
        char c = 0;
        while (::read(out[0], &c, 1) == 1) {
            if (c == '\n') {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                break;
            }
        }
    }
    ::close(in[1]);  // end of requests: the client quits
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return seconds;
}

void ColdStart(benchmark::State& state, bool fresh) {
    const fs::path program = ClientProgram();
    const fs::path base = fs::temp_directory_path() / ("ludo-startup-" + std::to_string(::getpid()));
    int run = 0;
    if (!fresh) StartOnce(program, base / "warm");
    for (auto _ : state) {
        const fs::path dir = fresh ? base / std::to_string(run++) : base / "warm";
        const double seconds = StartOnce(program, dir);
        if (seconds < 0) {
            state.SkipWithError("the client did not answer");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::error_code ec;
    fs::remove_all(base, ec);
}

void BM_ColdStartFreshDataFolder(benchmark::State& state) { ColdStart(state, true); }
void BM_StartAgainSameDataFolder(benchmark::State& state) { ColdStart(state, false); }

BENCHMARK(BM_ColdStartFreshDataFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartAgainSameDataFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
