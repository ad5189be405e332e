// A plain fuzzing driver for builds without libFuzzer (GCC): feeds every corpus file to the
// target, then, for the given seconds, random mutations of them (bit flips, byte changes,
// inserts, deletes, splices, repeats). An input that crashes is written to
// crash-<pid> (from the signal handler), so it can be run again by hand.
//   DRIVER [--seconds N] [--seed S] CORPUS_DIR_OR_FILE...
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The target linked with this driver defines this. It is libFuzzer's standard entry point, so the
// same target can be built with either.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::string;

// Points at the input being run and is null between runs, so a signal raised outside the target
// writes no file.
const Bytes* current = nullptr;
// Filled in by main before the handlers are installed, because formatting text inside a signal
// handler is not allowed.
char crashName[64];

// Keeps to calls such as open, write and close, since the heap or stdio may be in a broken state
// when a signal arrives.
void OnCrash(int sig) {
    if (current) {
        int fd = ::open(crashName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, current->data(), current->size());
            ::close(fd);
        }
        static const char msg[] = "fuzz: the input that crashed is in ";
        (void)!::write(2, msg, sizeof msg - 1);
        (void)!::write(2, crashName, std::strlen(crashName));
        (void)!::write(2, "\n", 1);
    }
    // With the default action restored, raising the signal again ends the process by that same
    // signal, so the caller still sees a crash.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

Bytes Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty input, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes its own copy of the input, so the corpus stays as it was read. Expects a corpus with at
// least one entry.
Bytes Mutate(Bytes b, const std::vector<Bytes>& corpus, std::mt19937_64& rng) {
    // Returns 0 to n - 1, and 0 for n = 0, which avoids a remainder by zero.
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
    const int steps = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < steps; ++k) {
        switch (rng() % 7) {
            case 0:
                if (!b.empty()) b[pick(b.size())] ^= static_cast<char>(1u << (rng() % 8));
                break;
            case 1:
                if (!b.empty()) b[pick(b.size())] = static_cast<char>(rng());
                break;
            case 2: {
                static const char* kInteresting[] = {"0",
                                                     "-1",
                                                     "999999999999999999999",
                                                     "1e39",
                                                     "nan",
                                                     "inf",
                                                     "\xEF\xBB\xBF",
                                                     "\r\n",
                                                     "#",
                                                     "\"",
                                                     "=",
                                                     ",",
                                                     " ",
                                                     "\x00",
                                                     "\xFF"};
                const char* s = kInteresting[rng() % std::size(kInteresting)];
                // The entry "\x00" has a strlen of 0, so the minimum of 1 is what gets its zero
                // byte inserted. Picking from size + 1 places also allows adding at the end.
                b.insert(pick(b.size() + 1), s, std::max<size_t>(1, std::strlen(s)));
                break;
            }
            case 3:
                if (!b.empty()) {
                    size_t at = pick(b.size());
                    // Removes 1 to 16 bytes, without passing the end: with 10 bytes and at = 7,
                    // pick(3) gives 0 to 2, so 1 to 3 bytes go.
                    b.erase(at, 1 + pick(std::min<size_t>(16, b.size() - at)));
                }
                break;
            case 4: {
                const Bytes& other = corpus[pick(corpus.size())];
                if (!other.empty()) {
                    size_t from = pick(other.size());
                    // Splices in 1 to 64 bytes of another entry; substr cuts the piece short at
                    // that entry's end.
                    b.insert(pick(b.size() + 1), other.substr(from, 1 + pick(64)));
                }
                break;
            }
            case 5:
                // The size limit of 65536 bytes keeps repeats from swelling an input further. One
                // step adds at most 7 copies of 32 bytes, 224 in all.
                if (!b.empty() && b.size() < 1 << 16) {
                    size_t at = pick(b.size());
                    Bytes piece = b.substr(at, 1 + pick(32));
                    for (int r = static_cast<int>(rng() % 8); r > 0; --r) b.insert(at, piece);
                }
                break;
            case 6:
                // Only ever shortens: the new length is between 0 and the present one.
                if (!b.empty()) b.resize(pick(b.size() + 1));
                break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    // Taken from the clock unless --seed is given. The same seed, with the corpus in the same
    // order, gives the same sequence of mutations.
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::filesystem::is_directory(argv[i])) {
            for (auto& e : std::filesystem::directory_iterator(argv[i]))
                if (e.is_regular_file()) corpus.push_back(Read(e.path()));
        } else {
            corpus.push_back(Read(argv[i]));
        }
    }
    // One empty input stands in for an empty corpus, so the remainder by corpus.size() below is
    // never by zero.
    if (corpus.empty()) corpus.emplace_back();
    std::snprintf(crashName, sizeof crashName, "crash-%d", static_cast<int>(::getpid()));
    // Must come after crashName is written, as the handler reads it.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) std::signal(sig, OnCrash);
    auto run = [&](const Bytes& b) {
        current = &b;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.data()), b.size());
        current = nullptr;
    };
    // The unchanged corpus runs first and in full, whatever the time limit.
    for (const Bytes& b : corpus) run(b);
    std::mt19937_64 rng(seed);
    long runs = static_cast<long>(corpus.size());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // With seconds at 0 only the corpus is run. The clock is read once per batch of 64, so the
    // last batch may run past the end time.
    while (seconds > 0 && std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 64; ++i, ++runs)
            run(Mutate(corpus[rng() % corpus.size()], corpus, rng));
    }
    // Reached only if no input ended the process.
    std::printf("%ld inputs, no finding (seed %llu)\n", runs,
                static_cast<unsigned long long>(seed));
    return 0;
}
