// Hostile content: a file of a page (its scene file, a particle definition, a picture, the audio
// bank, a skeleton or its atlas) replaced by something broken in each of the usual ways. The book
// shows the page (without the broken part) or its not-found page, names the file in the log and
// turns on to the next page; nothing crashes or hangs.
#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVNotFoundPage.h"
#include "Pages/ORVTextPage.h"
#include "Utils/ORVSpine.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonCache.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Scene.h"
#include "stage/render/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace stage;
namespace fs = std::filesystem;

namespace {

// The demo book as links in a folder of its own, where single files can be replaced.
class BookMirror {
public:
    BookMirror() {
        char pattern[] = "/tmp/orv-hostile-book-XXXXXX";
        root = std::string(::mkdtemp(pattern)) + "/";
        const fs::path book = orvtest::demoBookPath();
        for (const auto& entry : fs::recursive_directory_iterator(book)) {
            const fs::path target = root / fs::relative(entry.path(), book);
            if (entry.is_directory())
                fs::create_directories(target);
            else
                fs::create_symlink(entry.path(), target);
        }
    }
    ~BookMirror() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string original(const std::string& relative) const { return originalOf(relative); }
    static std::string originalOf(const std::string& relative) {
        std::ifstream in(fs::path(orvtest::demoBookPath()) / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void replace(const std::string& relative, const std::string& bytes) const {
        fs::remove(root + relative);
        std::ofstream(root + relative, std::ios::binary) << bytes;
    }
    std::string root;
};

enum class Kind { Json, Plist, Picture, Atlas };

struct Version {
    std::string name;
    std::string bytes;
    // Whether the file is refused (and named in the log); an extra member it ignores is not.
    bool refused = true;
};

// The broken versions of a file: empty, garbage, cut at 1 KiB steps, nested past every limit, a
// number past every range, a 10 MB string.
std::vector<Version> brokenVersionsOf(const std::string& original, Kind kind) {
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    std::vector<Version> versions{{"empty", ""}, {"garbage", garbage}};
    // Every 1 KiB offset, at most twelve of them spread over the file.
    const std::size_t steps = original.size() / 1024;
    for (std::size_t k = 1; k <= std::min<std::size_t>(steps, 12); ++k) {
        const std::size_t at = 1024 * (k * steps / std::min<std::size_t>(steps, 12));
        versions.push_back({"cut at " + std::to_string(at), original.substr(0, at)});
    }
    const std::string huge(10 * 1024 * 1024, 'x');
    auto afterFirst = [&original](const std::string& mark, const std::string& inserted) {
        const std::size_t at = original.find(mark);
        return at == std::string::npos ? inserted + original
                                       : original.substr(0, at + mark.size()) + inserted + original.substr(at + mark.size());
    };
    switch (kind) {
    case Kind::Json:
        versions.push_back({"nested past the limit", std::string(100000, '[') + std::string(100000, ']')});
        versions.push_back({"1e400", afterFirst("{", "\"pad\":1e400,")});
        versions.push_back({"a 10 MB string", afterFirst("{", "\"pad\":\"" + huge + "\",")});
        break;
    case Kind::Plist: {
        std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < 100000; ++i)
            deep += "<array>";
        versions.push_back({"nested past the limit", deep});
        // Every real of the definition past the range.
        std::string far = original;
        for (std::size_t at = far.find("<real>"); at != std::string::npos; at = far.find("<real>", at + 1))
            far.replace(at + 6, far.find("</real>", at) - at - 6, "-1e400");
        // Numbers past the range read as missing: the definition is used with its defaults.
        versions.push_back({"1e400", far, false});
        versions.push_back({"a 10 MB string", afterFirst("<dict>", "<key>pad</key><string>" + huge + "</string>"), false});
        break;
    }
    case Kind::Picture: {
        std::string claim("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0", 33);
        versions.push_back({"a header claiming 100000 x 100000", claim});
        versions.push_back({"10 MB of garbage", huge});
        break;
    }
    case Kind::Atlas:
        versions.push_back({"1e400", afterFirst("  xy: ", "1e400, 1e400\n  xy: ")});
        versions.push_back({"a 10 MB region name", afterFirst("repeat: none\n", huge + "\n  rotate: false\n")});
        break;
    }
    return versions;
}

// A run of the book on the mirror, opening at a page of alone (p2 unless told).
class HostileBook {
public:
    explicit HostileBook(const BookMirror& mirror, int page = 2) : book(options()) {
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(mirror.root);
        files->purgeCachedEntries();
        skeleton::SkeletonCache::clear();
        UserDefault* settings = UserDefault::getInstance();
        settings->setIntegersForKeys({{"currentChapter", 2}, {"currentPage", page}, {"counterSession", 5}});
        settings->setBoolForKey("swipe", true);
        book.launch();
        opened = book.waitForPage();
    }
    static orvtest::BookOptions options() {
        orvtest::BookOptions o;
        o.open = false;
        return o;
    }
    bool shows(const std::string& position) const { return book.position() == position; }
    bool notFound() const { return dynamic_cast<ORVNotFoundPage*>(book.page()) != nullptr; }
    // Turns on and reports whether the next page came.
    bool turnsOn() {
        book.swipeLeft();
        return book.waitForPage(20) && shows("alone 3");
    }
    bool logged(const std::string& text) { return book.logs().contains(text); }

    orvtest::BookHarness book;
    bool opened = false;
};

} // namespace

TEST(HostileContent, ABrokenSceneFileShowsTheNotFoundPageAndTheBookTurnsOn) {
    const std::string scene = "ORV/escenas/ipad/alone/alone_p2_ipad.csb";
    BookMirror mirror;
    std::vector<Version> versions = brokenVersionsOf(mirror.original(scene), Kind::Json);
    // Nested scene files: one that includes itself, and one whose files fan out past the node limit.
    versions.push_back({"self-including", "{\"version\":1,\"root\":{\"class\":\"alone_p2\",\"children\":[{\"class\":"
                                          "\"ProjectNode\",\"file\":\"" + scene + "\"}]}}"});
    auto fan = [](const std::string& file, int count) {
        std::string children;
        for (int i = 0; i < count; ++i)
            children += std::string(i ? "," : "") + "{\"class\":\"ProjectNode\",\"file\":\"" + file + "\"}";
        return "{\"version\":1,\"root\":{\"class\":\"Node\",\"children\":[" + children + "]}}";
    };
    std::ofstream(mirror.root + "leaf.csb") << "{\"version\":1,\"root\":{\"class\":\"Node\"}}";
    std::ofstream(mirror.root + "mid.csb") << fan("leaf.csb", 13);
    std::ofstream(mirror.root + "upper.csb") << fan("mid.csb", 13);
    std::ofstream(mirror.root + "top.csb") << fan("upper.csb", 13);
    versions.push_back({"fanning out", "{\"version\":1,\"root\":{\"class\":\"alone_p2\",\"children\":[" +
                                           std::string("{\"class\":\"ProjectNode\",\"file\":\"top.csb\"}") + "]}}"});
    for (const Version& version : versions) {
        SCOPED_TRACE(version.name);
        mirror.replace(scene, version.bytes);
        HostileBook run(mirror);
        ASSERT_TRUE(run.opened);
        EXPECT_TRUE(run.shows("alone 2"));
        if (version.name == "self-including") {
            // The page without its broken part.
            EXPECT_FALSE(run.notFound());
            EXPECT_TRUE(run.logged("includes itself"));
        } else {
            EXPECT_TRUE(run.notFound());
            EXPECT_TRUE(run.logged("alone_p2_ipad.csb"));
        }
        EXPECT_TRUE(run.turnsOn());
    }
}

// Each broken version in turn, in one run: the page is opened again from the menu's jump for
// each (with the engine's content caches emptied, as at a start), shown, and turned on from.
TEST(HostileContent, ABrokenParticleFileOrPictureLeavesThePageWithoutThatPart) {
    struct File {
        std::string path;
        Kind kind;
    };
    const File files[] = {
        {"Particles/alone_p2_fog.plist", Kind::Plist},
        {"ORV/assets/ipad/alone/p2/background.png", Kind::Picture},
    };
    for (const File& file : files) {
        BookMirror mirror;
        const std::vector<Version> versions = brokenVersionsOf(mirror.original(file.path), file.kind);
        // Opened on the page before with the first version in place, so the original is never read
        // (not even by the decoding of neighbouring pages ahead).
        mirror.replace(file.path, versions.front().bytes);
        HostileBook run(mirror, 1);
        ASSERT_TRUE(run.opened);
        for (const Version& version : versions) {
            SCOPED_TRACE(file.path + ": " + version.name);
            mirror.replace(file.path, version.bytes);
            ParticleSystem::purgeDefinitionCache();
            TextureCache::getInstance()->removeUnusedTextures();
            run.book.logs().clear();
            run.book.manager()->turnToPage(2, 2, 0);
            ASSERT_TRUE(run.book.waitForPage(20));
            EXPECT_TRUE(run.shows("alone 2"));
            EXPECT_FALSE(run.notFound());
            if (version.refused) {
                EXPECT_TRUE(run.logged(fs::path(file.path).filename().string()));
            }
            EXPECT_TRUE(run.turnsOn());
        }
    }
}

// The bank is read once, at the start: each broken version starts the book. FMOD's own logging
// is off in the book (the audio manager reports nothing), so the music is silent without a line.
TEST(HostileContent, ABrokenBankLeavesTheBookSilentAndTurning) {
    const std::string bank = "BSO/MasterBank.bank";
    for (const Version& version : brokenVersionsOf(BookMirror::originalOf(bank), Kind::Json)) {
        SCOPED_TRACE(version.name);
        BookMirror mirror;
        mirror.replace(bank, version.bytes);
        HostileBook run(mirror);
        ASSERT_TRUE(run.opened);
        EXPECT_TRUE(run.shows("alone 2"));
        EXPECT_FALSE(run.notFound());
        EXPECT_TRUE(run.turnsOn());
    }
}

// Skeletons load where a view asks for them by name; a broken skeleton or atlas gives no node
// (logged), and the page the view is on goes on.
TEST(HostileContent, ABrokenSkeletonOrAtlasGivesNoNodeAndNamesTheFile) {
    const std::string name = "spine_alone_p2_madre";
    const std::string folder = "Spines/alone/p2/";
    struct File {
        std::string path;
        Kind kind;
    };
    const File files[] = {{folder + name + ".json", Kind::Json}, {folder + name + ".atlas", Kind::Atlas}};
    for (const File& file : files) {
        BookMirror mirror;
        HostileBook run(mirror);
        ASSERT_TRUE(run.opened);
        for (const Version& version : brokenVersionsOf(mirror.original(file.path), file.kind)) {
            SCOPED_TRACE(file.path + ": " + version.name);
            mirror.replace(file.path, version.bytes);
            skeleton::SkeletonCache::clear();
            run.book.logs().clear();
            skeleton::SkeletonAnimation* node = ORVSpine::loadSpineNamed(name);
            if (node) {
                // What still loads (an atlas whose page survived the cut) is shown and played.
                Director::getInstance()->getRunningScene()->addChild(node);
                run.book.step(10);
                node->removeFromParent();
            } else {
                EXPECT_TRUE(run.logged(name)) << "the log names the skeleton";
            }
        }
        skeleton::SkeletonCache::clear();
        EXPECT_TRUE(run.turnsOn());
    }
}
