/*
 * Keeps process-wide application state and opens web links in the desktop's browser. The current
 * instance, context attributes, language override and link opener are file-level variables guarded
 * by one mutex, so the static methods work without an Application object. A link must pass
 * isOpenableURL before it goes to the installed opener or, if there is none, to a separately
 * spawned xdg-open.
 */
#include "stage/core/Application.h"

#include "stage/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace stage {

namespace {

// Guards the variables below. It is not recursive, so code holding it must not call another method
// that locks it.
std::mutex stateMutex;
Application* current = nullptr;
GLContextAttrs contextAttrs;
std::string languageOverride;
bool hasLanguageOverride = false;
Application::URLOpener urlOpener;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// prefix must be given in lower case, because only the characters of text are lowered before
// comparing.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

// The language part of a locale name ("es" of "es_ES.UTF-8@euro"); only two ASCII letters pass,
// so the code is always safe to put into a file name.
std::string languageOf(const std::string& locale) {
    // Without a separator the whole name is taken. "pt-BR" gives "pt", while "C" and three-letter
    // codes such as "fil" fall back to "en".
    const std::string language = locale.substr(0, locale.find_first_of("_.@-"));
    if (language.size() != 2 || !isAsciiLetter(language[0]) || !isAsciiLetter(language[1])) return "en";
    return {lowerAscii(language[0]), lowerAscii(language[1])};
}

bool launchBrowser(const std::string& url) {
    // argv needs writable characters, hence the local copies. No shell is involved, so characters
    // such as & or ; in the link reach xdg-open as part of one argument.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser launcher gets no descriptor of ours beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child would otherwise inherit this thread's signal mask, and signals blocked here would
    // stay blocked in the launcher.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // posix_spawnp returns the error code instead of setting errno. Zero means the launcher was
    // started, not that a page was shown.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        log("Application: cannot start xdg-open: %s", std::strerror(error));
        return false;
    }
    // Reap the launcher when it ends so it leaves no zombie; the frame never waits for it.
    try {
        // pid is captured by value because this function returns long before the thread ends.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        // The launcher is already running at this point, so the call still reports success.
        log("Application: cannot start a thread to reap xdg-open: %s", e.what());
    }
    return true;
}

} // namespace

Application::Application() {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (current) logAssert("Application: a second application replaces the first");
    current = this;
}

Application::~Application() {
    std::lock_guard<std::mutex> lock(stateMutex);
    // An instance that has been replaced must not clear the pointer to its successor.
    if (current == this) current = nullptr;
}

Application* Application::getInstance() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return current;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    std::lock_guard<std::mutex> lock(stateMutex);
    contextAttrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return contextAttrs;
}

// The override wins, then the first non-empty variable in the usual locale precedence. That
// variable decides even if it yields only the fallback: LC_ALL=C with LANG=es_ES gives "en".
std::string Application::getCurrentLanguageCode() {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (hasLanguageOverride) return languageOf(languageOverride);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageOf(value);
    }
    return "en";
}

// An empty locale removes the override and brings the environment variables back into use.
void Application::setLanguageCodeOverride(const std::string& locale) {
    std::lock_guard<std::mutex> lock(stateMutex);
    languageOverride = locale;
    hasLanguageOverride = !locale.empty();
}

bool Application::isOpenableURL(const std::string& url) {
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    // A host must follow; spaces and control characters never belong in a link.
    if (url.size() == schemeLength || url[schemeLength] == '/') return false;
    // unsigned char matters: as signed values, UTF-8 bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool Application::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        log("Application: not opening a link that is not http or https");
        return false;
    }
    // The opener is copied and called after the lock is released, so it may itself call
    // setURLOpener or other locking methods without deadlock.
    URLOpener opener;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        opener = urlOpener;
    }
    return opener ? opener(url) : launchBrowser(url);
}

void Application::setURLOpener(URLOpener opener) {
    std::lock_guard<std::mutex> lock(stateMutex);
    urlOpener = std::move(opener);
}

} // namespace stage
