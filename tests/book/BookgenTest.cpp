// The generator itself: the same sources give the same bytes, a second run only redoes what changed,
// and faulty sources fail the build with a message naming the file.

#include "BookReader.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace booktest;
namespace fs = std::filesystem;

namespace {

// Holds a fresh folder for the length of a scope and removes it with all its contents at the end,
// so a run cannot meet the output of an earlier test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "bookgen-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string's own buffer and returns null when
        // it cannot create the folder. path_ then stays empty, which a test can assert on and the
        // destructor checks.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The error_code form of remove_all reports a failed removal through ec, so a locked or
        // vanished file does not throw out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Single quotes make the shell take spaces and special characters literally. The path itself must
// not hold a single quote, which would end the quoting early.
std::string quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

struct GenRun {
    // What std::system returned, not a plain exit code, so the tests compare it with zero and read
    // nothing else from it.
    int status = -1;
    std::string output;
};

// Runs the generator through the shell and waits for it, then reads back its two output streams
// from the log. The extra text enters the command unquoted, so that it can carry several flags; a
// path inside it has to be quoted by the caller.
GenRun bookgen(const fs::path& source, const fs::path& output, const fs::path& log,
               const std::string& extra = "") {
    // The single > empties the log at the start of a run, so the output of a second run holds no
    // lines of the first, and a search for its counts cannot match old text.
    const std::string cmd = std::string("'") + BOOKGEN_EXE + "' --source " + quote(source) + " --output " +
                            quote(output) + " --jobs 4 " + extra + " >" + quote(log) + " 2>&1";
    GenRun r;
    r.status = std::system(cmd.c_str());
    r.output = readFile(log.string());
    return r;
}

// Creates the missing parent folders and replaces a file that is already there, which lets a test
// write its sources again between two runs.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the text has left its buffer
    // before the generator is started.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A book of one page: the manifest, a book description and the page's scene.
void writeTinyBook(const fs::path& dir, const std::string& sceneBody, const std::string& manifestExtra = "") {
    // manifestExtra is pasted in front of the closing brace of the manifest, so it has to begin
    // with a comma when it is not empty.
    write(dir / "bookgen.json", R"({
  "devices": { "ipad": { "size": [1536, 2048], "text": [1536, 384], "dialog": [640, 200], "thumbnail": [192, 256] } },
  "paths": { "bookDescription": "Plist/BookModel-{device}.plist", "labels": "Plist/LabelStrings.plist",
             "scene": "ORV/escenas/{device}/{chapter}/{chapter}_p{page}_{device}.csb",
             "text": "Texts/{device}/{chapter}/text_{chapter}_{device}_p{page}_{language}.png",
             "dialog": "Texts/{device}/{chapter}/dialog_{index}_{chapter}_{device}_p{page}_{language}.png",
             "thumbnail": "Menu/Miniaturas/mini_{chapter}_p{page}_{device}.jpg",
             "chapterImage": "Menu/chapterImages/chapterImage_{chapter}_{device}.png" },
  "chapterImageSize": [480, 320])" + manifestExtra +
                                    " }");
    // One chapter, one page and one language: with these the path patterns above give a single
    // text image, text_cover_ipad_p1_en.png, and a single thumbnail, mini_cover_p1_ipad.jpg.
    write(dir / "Plist/BookModel-ipad.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Chapters</key><array><dict><key>ChapterName</key><string>cover</string>
<key>Pages</key><array><dict><key>TrackName</key><string></string><key>TrackNumber</key><real>0</real>
<key>Audio</key><integer>1</integer></dict></array></dict></array>
<key>Settings</key><dict><key>BookName</key><string>tiny</string><key>Languages</key><array><string>en</string></array></dict>
</dict></plist>
)");
    // The path is the manifest's scene pattern filled in with ipad, cover and page 1, and has to
    // change along with it. The body is written as given, so a test can pass broken JSON.
    write(dir / "ORV/escenas/ipad/cover/cover_p1_ipad.csb", sceneBody);
}

// Takes the children as JSON objects separated by commas, without the brackets. An empty string
// gives a page with no children.
std::string scene(const std::string& children) {
    return R"({ "version": 1, "root": { "class": "cover_p1", "name": "page", "size": [1536, 2048], "children": [)" +
           children + "] } }";
}

} // namespace

TEST(Bookgen, SameSourcesGiveTheSameBytes) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path out = temp.path() / "book";
    // With the system's resources, as the build makes the book.
    const GenRun run = bookgen(ORV_BOOK_SOURCE_DIR, out, temp.path() / "log", ORV_BOOK_RESOURCE_FLAGS);
    ASSERT_EQ(run.status, 0) << run.output;
    size_t compared = 0;
    // Looks up each file of the finished book by its relative path in the new one. A missing file
    // ends the test, while a differing one is noted and the walk goes on, so one run lists the
    // differing files together.
    for (const auto& e : fs::recursive_directory_iterator(bookDir())) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), bookDir());
        ASSERT_TRUE(fs::exists(out / rel)) << rel;
        // The comparison sits inside EXPECT_TRUE so that a failure prints the file's name and not
        // the bytes of two pictures.
        EXPECT_TRUE(readFile(e.path().string()) == readFile((out / rel).string())) << rel << " differs";
        ++compared;
    }
    // The first loop cannot see files that exist only in the new book. As each file of the
    // finished book was found there, equal counts mean that the two hold the same set.
    size_t made = 0;
    for (const auto& e : fs::recursive_directory_iterator(out))
        made += e.is_regular_file();
    EXPECT_EQ(made, compared);
}

// The runs share one output folder on purpose: what the second and third have to do depends on
// what the run before left there.
TEST(Bookgen, RedoesOnlyWhatChangedAndDropsWhatIsGone) {
    TempDir temp;
    const fs::path src = temp.path() / "src", out = temp.path() / "out";
    const std::string sprite =
        R"({ "class": "Sprite", "name": "background", "file": "ORV/assets/ipad/cover/p1/background.png",
                                    "size": [1536, 2048] })";
    const std::string prop =
        R"({ "class": "Sprite", "name": "prop", "file": "ORV/assets/ipad/cover/p1/prop.png",
                                  "size": [100, 50] })";
    writeTinyBook(src, scene(sprite + "," + prop));
    GenRun run = bookgen(src, out, temp.path() / "log");
    ASSERT_EQ(run.status, 0) << run.output;
    // A stand-in has the size of the node that names it.
    int w = 0, h = 0, n = 0;
    // stbi_info reads the dimensions from the picture's header without decoding it. The expected
    // 100 x 50 is the size in the prop's node above.
    ASSERT_TRUE(stbi_info((out / "ORV/assets/ipad/cover/p1/prop.png").c_str(), &w, &h, &n));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(100, 50));
    EXPECT_TRUE(fs::exists(out / "Texts/ipad/cover/text_cover_ipad_p1_en.png"));
    EXPECT_TRUE(fs::exists(out / "Menu/Miniaturas/mini_cover_p1_ipad.jpg"));

    run = bookgen(src, out, temp.path() / "log");
    ASSERT_EQ(run.status, 0) << run.output;
    // The space before the zero matters: without it "10 generated" would match as well.
    EXPECT_NE(run.output.find(" 0 generated"), std::string::npos) << run.output;

    // The prop leaves the scene: its picture leaves the book; the background stays untouched.
    writeTinyBook(src, scene(sprite));
    run = bookgen(src, out, temp.path() / "log");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(out / "ORV/assets/ipad/cover/p1/prop.png"));
    EXPECT_TRUE(fs::exists(out / "ORV/assets/ipad/cover/p1/background.png"));
    // The scene file did change, yet the count must stay at zero: neither its new text nor the
    // removal of a picture may be reported as generated.
    EXPECT_NE(run.output.find(" 0 generated"), std::string::npos) << run.output;
}

TEST(Bookgen, FaultySourcesFailWithTheFileNamed) {
    struct Case {
        const char* what;
        std::string sceneText;
        // A part of the expected output, searched for anywhere in it, so other lines around it do
        // no harm.
        const char* message;
        std::string atlas;    // a skeleton atlas beside the scene, when the case needs one
        std::string manifest; // more members of the generator's manifest
    };
    // The numbers show where each limit is crossed. The second x.png is 20 wide after one of 10,
    // and the message gives the later size first. The atlas region starts at x 32 and is 64 wide,
    // so it ends at 96 on a page of 64. The colour's 0.5 is not a whole number.
    const Case cases[] = {
        {"one picture in two sizes",
         scene(R"({ "class": "Sprite", "file": "ORV/assets/ipad/x.png", "size": [10, 10] },
                  { "class": "Sprite", "file": "ORV/assets/ipad/x.png", "size": [20, 10] })"),
         "ORV/assets/ipad/x.png is 20x10 here but 10x10",
         {},
         {}},
        {"malformed scene", "{ \"version\": 1, \"root\": { ", "cover_p1_ipad.csb", {}, {}},
        // Nothing is written beside the output folder.
        {"a picture outside the root",
         scene(R"({ "class": "Sprite", "file": "../outside.png", "size": [10, 10] })"),
         "cover_p1_ipad.csb: ../outside.png lies outside the book's root",
         {},
         {}},
        {"a size far beyond any texture",
         scene(R"({ "class": "Sprite", "file": "ORV/assets/ipad/huge.png", "size": [1e12, 10] })"),
         "ORV/assets/ipad/huge.png is larger than 8192 pixels a side",
         {},
         {}},
        {"an atlas region beyond its page",
         scene(""),
         "region body does not lie inside page spine_x.png",
         "\nspine_x.png\nsize: 64,64\nformat: RGBA8888\nbody\n  rotate: false\n  xy: 32, 0\n  size: 64, "
         "64\n",
         {}},
        {"a colour that is not a byte",
         scene(""),
         "bookgen.json: Images/x.png needs \"color\"",
         {},
         R"(, "images": [{ "file": "Images/x.png", "size": [8, 8], "color": [0.5, 0, 0] }])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that files made for one cannot hide or cause the failure
        // of the next.
        TempDir temp;
        writeTinyBook(temp.path() / "src", c.sceneText, c.manifest);
        // No scene names this atlas; its place under the source folder has to be enough for the
        // generator to check it.
        if (!c.atlas.empty()) write(temp.path() / "src/Spines/x/spine_x.atlas", c.atlas);
        const GenRun run = bookgen(temp.path() / "src", temp.path() / "out", temp.path() / "log");
        // EXPECT and not ASSERT, so that one failing case does not keep the later ones from
        // running.
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // Seen from the output folder, ../outside.png is this path. The check runs for the other
        // cases too, where it holds trivially.
        EXPECT_FALSE(fs::exists(temp.path() / "outside.png"));
    }
}

// A build without its font fails before making anything, so that no blank text image is taken as made.
TEST(Bookgen, MissingFontFailsAndTheNextRunMakesTheTexts) {
    TempDir temp;
    const fs::path src = temp.path() / "src", out = temp.path() / "out";
    writeTinyBook(src, scene(""));
    const fs::path text = out / "Texts/ipad/cover/text_cover_ipad_p1_en.png";
    // none.ttf is never created in the temporary folder, so the path is certain to be missing.
    GenRun run = bookgen(src, out, temp.path() / "log", "--font " + quote(temp.path() / "none.ttf"));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("none.ttf: the font cannot be read"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(text));
    // Same sources and same output folder, now without the --font flag: the failed run must have
    // left nothing that makes this one skip the text.
    run = bookgen(src, out, temp.path() / "log");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(text));
}

TEST(Bookgen, ResourceFoldersLandBesideTheBook) {
    TempDir temp;
    const fs::path src = temp.path() / "src", res = temp.path() / "res", out = temp.path() / "out";
    writeTinyBook(src, scene(""));
    // The file lies at the top of the resource folder and is expected at the top of the book:
    // paths below the resource folder are kept.
    write(res / "multipointlight_1.frag", "void main() {}\n");
    GenRun run = bookgen(src, out, temp.path() / "log", "--resources " + quote(res));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFile((out / "multipointlight_1.frag").string()), "void main() {}\n");

    // A name the book already holds is refused rather than silently replaced.
    write(res / "Plist/BookModel-ipad.plist", "<plist/>");
    // The clash is with the book description that the manifest's own pattern places at this path,
    // so the run has to fail although the run before it succeeded.
    run = bookgen(src, out, temp.path() / "log", "--resources " + quote(res));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("the book already holds Plist/BookModel-ipad.plist"), std::string::npos)
        << run.output;
}
