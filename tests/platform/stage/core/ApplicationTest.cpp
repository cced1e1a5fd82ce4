/*
 * Checks the single application instance, the choice of language, the filter on links and the
 * start of the system's browser launcher. These rest on process-wide state: environment variables,
 * a language override and a link opener, which the tests change and put back before they end. The
 * link tests first put a recording function in the opener's place, then use the real launcher with
 * a script found through PATH.
 */
#include "stage/core/Application.h"

#include "TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace stage {
namespace {

class BookLikeApplication : public Application {
public:
    // The fifth and sixth values are depth and stencil, which the instance test reads back as 24
    // and 8.
    void initGLContextAttrs() override { setGLContextAttrs({8, 8, 8, 8, 24, 8, 0}); }
    bool applicationDidFinishLaunching() override { return true; }
};

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the guard; string
    // literals do. The optional tells a variable that was not set from one set to an empty text,
    // so each is restored as it was.
    explicit EnvGuard(const char* name) : _name(name) {
        if (const char* v = std::getenv(name)) _saved = v;
    }
    ~EnvGuard() {
        if (_saved)
            setenv(_name, _saved->c_str(), 1);
        else
            unsetenv(_name);
    }
    // Null removes the variable. setenv copies the text, so a temporary string may be passed.
    void set(const char* value) const {
        if (value)
            setenv(_name, value, 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _saved;
};

TEST(ApplicationTest, TheCreatedApplicationIsTheInstanceUntilDestroyed) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // The inner block ends the application's life before the last check; its destructor must
        // clear the instance.
        BookLikeApplication app;
        EXPECT_EQ(Application::getInstance(), &app);
        app.initGLContextAttrs();
        const GLContextAttrs attrs = Application::getGLContextAttrs();
        EXPECT_EQ(attrs.depth, 24);
        EXPECT_EQ(attrs.stencil, 8);
        EXPECT_TRUE(app.applicationDidFinishLaunching());
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST(ApplicationTest, LanguageCodeComesFromTheFirstLocaleVariableSet) {
    EnvGuard all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
    // LC_ALL goes before LC_MESSAGES, and that before LANG; an empty variable is passed over. The
    // first one set decides alone: "C" in LC_ALL gives "en" although LANG says "es_ES". Only a
    // code of two plain letters is taken, in lower case, so "EN_us" gives "en", while "ast_ES" and
    // "e1_ES" fall back to "en".
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "es_ES.UTF-8", "es"},
        {"fr_FR", "de_DE", "es_ES", "fr"},
        {"", "de_DE.UTF-8", "es_ES", "de"},
        {nullptr, nullptr, "EN_us", "en"},
        {nullptr, nullptr, "pt-BR", "pt"},
        {nullptr, nullptr, "es@euro", "es"},
        {nullptr, nullptr, "it", "it"},
        {"C", nullptr, "es_ES", "en"},
        {nullptr, "POSIX", "es_ES", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "ast_ES", "en"},
        {nullptr, nullptr, "e1_ES", "en"},
        {nullptr, nullptr, "../x", "en"},
        {nullptr, nullptr, "ñ_ES", "en"},
    };
    BookLikeApplication app;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        // All three are set or removed for each case, so nothing carries over from the case
        // before.
        all.set(c.lcAll);
        messages.set(c.lcMessages);
        lang.set(c.lang);
        EXPECT_EQ(app.getCurrentLanguageCode(), c.expected);
    }
    // LANG still holds the last case, which gives "en", so "es" can only come from the override.
    Application::setLanguageCodeOverride("ES_mx");
    EXPECT_EQ(app.getCurrentLanguageCode(), "es");
    // The override passes the same check as the variables, so text that is not a language code
    // gives "en".
    Application::setLanguageCodeOverride("../../etc");
    EXPECT_EQ(app.getCurrentLanguageCode(), "en");
    Application::setLanguageCodeOverride("");
}

TEST(ApplicationTest, OnlyHttpAndHttpsLinksReachTheOpener) {
    BookLikeApplication app;
    std::vector<std::string> opened;
    // The recorder holds a reference to a local vector, so it has to be taken out again before the
    // test returns.
    Application::setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The scheme may be in either case, but a host must follow the two slashes, and a space or
    // line break rejects the link wherever it stands.
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/page?id=1&x=2#top", true},
        {"HTTPS://Example.com", true},
        {"hTtP://example.com", true},
        {"https://x.test/;touch${IFS}/tmp/orv-pwned", true}, // passed on as it is, one argument
        {"", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"https://", false},
        {"http:///path", false},
        {"http:/example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"?pid=com.example", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(app.openURL(c.url), c.accepted);
        // The check and the actual opening must agree on each link.
        EXPECT_EQ(Application::isOpenableURL(c.url), c.accepted);
        if (c.accepted) expected.push_back(c.url);
    }
    // Comparing whole lists shows that accepted links arrive unchanged and in order, and that no
    // rejected one got through.
    EXPECT_EQ(opened, expected);
    Application::setURLOpener(nullptr);
}

// Tests the condition before each 10 ms pause, so a result that is ready returns at once; gives up
// after about 5 seconds.
bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A file that does not exist reads as empty text, which lets the launcher test poll for one not
// yet written.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real launcher, with a stand-in xdg-open on PATH that records its arguments.
TEST(ApplicationTest, TheBrowserIsStartedWithoutAShellAndReaped) {
    test::TempFolder folder;
    const std::string marker = folder / "pwned";
    const std::string record = folder / "args";
    // The script writes its argument count, first argument and process id to a ".part" file and
    // then renames it, so the poll below never reads a half-written record.
    const std::string script = folder.write(
        "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record + ".part'\necho $$ >> '" +
                            record + ".part'\nmv '" + record + ".part' '" + record + "'\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    EnvGuard path("PATH");
    // The script's folder comes first, so it is found before an installed xdg-open. The system
    // folders stay because the script needs mv.
    path.set((folder.path() + "bin:/usr/bin:/bin").c_str());

    BookLikeApplication app;
    // A shell reading this URL would run touch and create the marker file. ${IFS} takes the place
    // of a space, which openURL would refuse.
    const std::string url = "https://x.test/;touch${IFS}" + marker + ";$(touch${IFS}" + marker + ")";
    ASSERT_TRUE(app.openURL(url));
    ASSERT_TRUE(waitFor([&] { return !readAll(record).empty(); }));

    std::istringstream lines(readAll(record));
    std::string count, argument, pid;
    std::getline(lines, count);
    std::getline(lines, argument);
    // An ended process keeps its /proc entry until its parent waits for it, so the entry's
    // disappearance shows that this was done.
    std::getline(lines, pid);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(std::ifstream(marker).good());
    // Once the launcher ends, it is reaped: no zombie stays behind.
    EXPECT_TRUE(waitFor([&] { return !std::ifstream("/proc/" + pid + "/stat").good(); }));

    // With no xdg-open to be found, the failed start must come back to the caller as false.
    path.set("/nonexistent");
    EXPECT_FALSE(app.openURL("https://example.com"));
}

} // namespace
} // namespace stage
