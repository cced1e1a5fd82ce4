// orv-book: the book on the desktop.
#include "BookRunner.h"

#include <cstdio>

// Hands the parsed options to the runner and returns its status; "help" exits with 0, a bad
// argument with 2.
int main(int argc, char** argv) {
    BookRunOptions options;
    std::string message;
    if (!BookRunner::parseArguments(argc, argv, options, message)) {
        std::fprintf(stderr, "%s\n%s", message.c_str(), BookRunner::usage().c_str());
        return message == "help" ? 0 : 2;
    }
    return BookRunner(options).run();
}
