// The main of a fuzz target built without libFuzzer (the default and sanitizer builds): runs every
// input of the corpus, then a fixed number of mutated inputs drawn with a fixed seed, so a test
// run is repeatable and a regression input fails it. Mutations are the simple byte-level ones
// (and dictionary words); coverage-guided search is what the libFuzzer build is for.
//
//   fuzz_<target> [-runs=N] [-seed=S] [-dict=FILE] [-max_len=N] CORPUS_DIR_OR_FILE...

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so the address is null when the linked target does not define it; main tests it before the
// call.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Null in the same way when no sanitizer runtime is linked in.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// maxLen limits mutated inputs only; corpus files run at their full length. The inputs are files
// or folders.
struct Options {
    long runs = 2000;
    unsigned seed = 1;
    std::size_t maxLen = 64 * 1024;
    std::string dict;
    std::vector<std::string> inputs;
};

// The input under test, kept where a crash handler can write it out.
const Bytes* current = nullptr;
// A fixed array filled before the handlers are installed, so that a handler need not build a
// string. While it is empty nothing is written.
char findingPath[4096] = "";

// Runs inside a signal handler or a sanitizer's death callback, when the heap may be damaged. It
// therefore keeps to open, write and close and allocates nothing. Without an input under test it
// returns at once.
void writeCurrent() {
    if (!current || !findingPath[0]) return;
    const int fd = ::open(findingPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < current->size()) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped and
        // gives up on an error or on zero.
        const ssize_t n = ::write(fd, current->data() + done, current->size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    const char note[] = "replay: the failing input is written to ";
    (void)!::write(2, note, sizeof note - 1);
    (void)!::write(2, findingPath, std::strlen(findingPath));
    (void)!::write(2, "\n", 1);
}

void onSignal(int signal) {
    writeCurrent();
    // The default action has to be back before the raise. The process then dies of the same
    // signal, and whoever started it sees the crash in the exit status instead of this handler
    // running again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Replaces the contents of out. An empty file counts as a success with no bytes; false means that
// the file did not open.
bool readFile(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// libFuzzer's dictionary format: one "word" a line (with \xNN and \\ \" escapes), # comments.
std::vector<Bytes> readDictionary(const std::string& path) {
    std::vector<Bytes> words;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The first and the last quote bound the word, so a name before it is ignored: k="ab"
        // gives the two bytes ab. A line with a single quote has open equal to close and is
        // skipped.
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes word;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                // Both digits must lie before the closing quote. Here i moves by 3 and the loop
                // adds 1, which passes the four characters of \x0A and leaves one byte.
                if (line[i + 1] == 'x' && i + 3 < close) {
                    word.push_back(static_cast<uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                    i += 3;
                } else {
                    word.push_back(static_cast<uint8_t>(line[++i]));
                }
            } else {
                word.push_back(static_cast<uint8_t>(line[i]));
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

// Inserted as raw bytes up to the terminating zero, measured with strlen, so an entry cannot
// contain a zero byte. Some lie just past a type's range: 2147483648 is one more than a signed
// 32-bit integer holds.
const char* const kInteresting[] = {"0",   "-1",   "1e400",      "-1e400", "2147483648", "-2147483649",
                                    "nan", "1e-400", "4294967296", "65536",  "\xff\xfe",   "\xc0\x80",
                                    "\xed\xa0\x80", "null", "[]",   "{}",     "\"\"",       "\n"};

// All choices come from one generator, so the inputs follow from the seed, the corpus order, the
// dictionary and the sequence of draws. Adding or removing a single draw changes every later input
// for the same seed. The standard does not fix the distribution's algorithm, so another standard
// library may give other inputs.
class Mutator {
public:
    Mutator(unsigned seed, std::vector<Bytes> dictionary, std::size_t maxLen)
        : _random(seed), _dictionary(std::move(dictionary)), _maxLen(maxLen) {}

    // Copies one corpus input, or starts empty without a corpus, and applies one to four steps.
    // The result is not added to the corpus, so mutations do not build on earlier ones.
    Bytes mutate(const std::vector<Bytes>& corpus) {
        Bytes data = corpus.empty() ? Bytes() : corpus[below(corpus.size())];
        const int steps = 1 + static_cast<int>(below(4));
        for (int i = 0; i < steps; ++i)
            step(data, corpus);
        // Cut only after the last step; in between, the data may grow past the limit.
        if (data.size() > _maxLen) data.resize(_maxLen);
        return data;
    }

private:
    // A number from 0 to n - 1. For n = 0 it returns 0 without a draw, since n - 1 would wrap
    // round. That 0 is no valid index, so callers check for empty containers first.
    std::size_t below(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(_random) : 0; }

    void insert(Bytes& data, const Bytes& piece) {
        // The + 1 makes the end a possible position, and lets an empty input receive the piece at
        // 0.
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(below(data.size() + 1)), piece.begin(),
                    piece.end());
    }

    void step(Bytes& data, const std::vector<Bytes>& corpus) {
        switch (below(9)) {
        case 0: // flip a bit
            if (!data.empty()) data[below(data.size())] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1: // any byte
            if (!data.empty()) data[below(data.size())] = static_cast<uint8_t>(below(256));
            break;
        case 2: // insert bytes
            insert(data, Bytes(1 + below(4), static_cast<uint8_t>(below(256))));
            break;
        case 3: { // erase a range
            if (data.empty()) break;
            const std::size_t at = below(data.size());
            // Never runs past the end: with 10 bytes and at = 7, the count is 1 to 3. It is at
            // most 64 on longer inputs.
            const std::size_t count = 1 + below(std::min<std::size_t>(data.size() - at, 64));
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + count));
            break;
        }
        case 4: { // repeat a range
            if (data.empty()) break;
            const std::size_t at = below(data.size());
            const std::size_t count = 1 + below(std::min<std::size_t>(data.size() - at, 64));
            // A copy, because each insert below shifts or reallocates data and would spoil a range
            // pointing into it.
            const Bytes piece(data.begin() + static_cast<std::ptrdiff_t>(at),
                              data.begin() + static_cast<std::ptrdiff_t>(at + count));
            for (std::size_t times = 1 + below(8); times > 0; --times)
                insert(data, piece);
            break;
        }
        case 5: // a dictionary word
            if (!_dictionary.empty()) insert(data, _dictionary[below(_dictionary.size())]);
            break;
        case 6: { // an interesting value
            const char* word = kInteresting[below(std::size(kInteresting))];
            insert(data, Bytes(word, word + std::strlen(word)));
            break;
        }
        case 7: // cut the end off
            // The new length is below the old one, so at least one byte goes and the input may
            // become empty.
            if (!data.empty()) data.resize(below(data.size()));
            break;
        // Reached for the value 8. It keeps the first at bytes of data and appends a range of the
        // other input: with at = 4, a 6-byte input and from = 2, 1 to 4 bytes follow the kept 4.
        default: { // splice with another input
            if (corpus.empty()) break;
            const Bytes& other = corpus[below(corpus.size())];
            if (other.empty()) break;
            const std::size_t from = below(other.size());
            const std::size_t count = 1 + below(other.size() - from);
            const std::size_t at = below(data.size() + 1);
            data.resize(at);
            data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(from),
                        other.begin() + static_cast<std::ptrdiff_t>(from + count));
            break;
        }
        }
    }

    std::mt19937 _random;
    std::vector<Bytes> _dictionary;
    std::size_t _maxLen;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns the text after the prefix, or null if the argument does not start with it. The
        // pointer leads into arg and lasts for this pass of the loop, so the dictionary path is
        // copied.
        auto value = [&](const char* name) -> const char* {
            const std::size_t n = std::strlen(name);
            return arg.compare(0, n, name) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* v = value("-runs="))
            options.runs = std::atol(v);
        else if (const char* v = value("-seed="))
            options.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (const char* v = value("-max_len="))
            options.maxLen = static_cast<std::size_t>(std::atol(v));
        else if (const char* v = value("-dict="))
            options.dict = v;
        else if (!arg.empty() && arg[0] == '-')
            std::fprintf(stderr, "replay: ignoring the option %s\n", arg.c_str());
        else
            options.inputs.push_back(arg);
    }
    return true;
}

// Fills names in step with the result, so names[i] belongs to corpus[i]. A file that cannot be
// read is reported and left out of both.
std::vector<Bytes> readCorpus(const std::vector<std::string>& inputs, std::vector<std::string>& names) {
    std::vector<fs::path> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        // A path that does not exist is no directory either, so it goes on as a file and is
        // reported when the read fails.
        if (fs::is_directory(input, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(input, ec))
                if (entry.is_regular_file(ec)) files.push_back(entry.path());
        } else {
            files.emplace_back(input);
        }
    }
    // Directory order is unspecified. The mutator picks inputs by index, so without the sort the
    // same seed could give different runs on different machines.
    std::sort(files.begin(), files.end());
    std::vector<Bytes> corpus;
    for (const fs::path& file : files) {
        Bytes data;
        if (!readFile(file, data)) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            continue;
        }
        corpus.push_back(std::move(data));
        names.push_back(file.string());
    }
    return corpus;
}

// current points at the input only during the call, so a crash elsewhere does not save a stale
// one. Empty data is passed as null with size 0.
void run(const Bytes& data) {
    current = &data;
    LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
    current = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    parseOptions(argc, argv, options);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    const std::string program = fs::path(argv[0]).filename().string();
    // Made absolute now, so a target that changes the working directory does not move it. The name
    // is fixed per program, and a later finding replaces an earlier one.
    std::snprintf(findingPath, sizeof findingPath, "%s/finding-%s", fs::current_path().c_str(), program.c_str());
    // A sanitizer can end the process after its report without raising one of the signals below,
    // so the input is saved from here as well.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(writeCurrent);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, onSignal);

    std::vector<std::string> names;
    const std::vector<Bytes> corpus = readCorpus(options.inputs, names);
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        std::fprintf(stderr, "replay: %s\n", names[i].c_str());
        run(corpus[i]);
    }
    Mutator mutator(options.seed, options.dict.empty() ? std::vector<Bytes>() : readDictionary(options.dict),
                    options.maxLen);
    for (long i = 0; i < options.runs; ++i) {
        const Bytes data = mutator.mutate(corpus);
        run(data);
    }
    // Reached only if no input ended the process, which is why it can report no finding and return
    // 0.
    std::fprintf(stderr, "replay: %s: %zu corpus inputs and %ld mutated runs (seed %u), no finding\n",
                 program.c_str(), corpus.size(), options.runs, options.seed);
    return 0;
}
