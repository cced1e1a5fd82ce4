// The files of the built demo book: a scene for every page, the text and dialog images, and every
// generated picture, sound and video decoding.

#include "BookReader.h"

#include "stage/io/PropertyList.h"
#include "stage/media/VideoDecoder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sndfile.h>
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace booktest;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> languages{"en", "es"};

// Both bounds are included: numbered("alone_p", 1, 5) gives five names, alone_p1 to alone_p5. A
// range with from above to gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// Sixteen entries: the first page, pages 2 to 13 on a shared class except for the drag page at 7,
// then three closing pages. The position in the list is the page number less one.
std::vector<std::string> sketchbook() {
    std::vector<std::string> s{"sketchbook_p1"};
    for (int p = 2; p <= 13; ++p)
        s.push_back(p == 7 ? "ORVDragPage" : "ORVSketchbook");
    s.insert(s.end(), {"sketchbook_p14", "ORVSpam", "ORVEndOfVolume"});
    return s;
}

// Root class of every page, in reading order.
std::map<std::string, std::vector<std::string>> expectedClasses(const std::string& device) {
    std::map<std::string, std::vector<std::string>> c;
    c["cover"] = {"cover_p1", "cover_p2"};
    c["alone"] = numbered("alone_p", 1, 5);
    c["dorado"] = numbered("dorado_p", 1, 5);
    c["credits"] = {"credits_p1", "credits_p2"};
    c["sketchbook"] = sketchbook();
    // The tablet chapters run straight through their class numbers, so page and class number
    // agree. The phone lists below do not: they hold 33 and 44 pages instead of 24 and 27.
    if (device == "ipad") {
        c["amontillado"] = numbered("amontillado_p", 1, 24);
        c["valdemar"] = numbered("valdemar_p", 1, 27);
        return c;
    }
    // Index 4 is page 5, the one page of this chapter whose root class differs on the phone.
    c["alone"][4] = "alone_p5iPhone";
    const std::string fa = "amontillado_p13", fv = "valdemar_p9"; // the text-only filler pages
    // The order is the reading order, so inserting an entry shifts each later page number. The
    // keys of expectedCustom and the totals in the text image test must then change with it.
    c["amontillado"] = {"amontillado_p1",
                        "amontillado_p2",
                        "amontillado_p3",
                        "amontillado_p4iphone",
                        "amontillado_p4",
                        "amontillado_p5",
                        fa,
                        "amontillado_p6",
                        "amontillado_p7",
                        "amontillado_p8",
                        "amontillado_p9",
                        "amontillado_p10",
                        "amontillado_p11",
                        "amontillado_p12",
                        "amontillado_p13",
                        "amontillado_p14",
                        "amontillado_p15",
                        "amontillado_p16",
                        "amontillado_p16",
                        "amontillado_p17",
                        "amontillado_p18",
                        "amontillado_p19",
                        "amontillado_p20",
                        "amontillado_p21",
                        fa,
                        "amontillado_p22",
                        fa,
                        fa,
                        fa,
                        fa,
                        fa,
                        "amontillado_p23",
                        "amontillado_p24"};
    // Entry 43 is valdemar_p26, which is page 26 on the tablet. The blurred text images in
    // z.commons carry these two page numbers.
    c["valdemar"] = {"valdemar_p1",
                     "valdemar_p2",
                     fv,
                     "valdemar_p3",
                     fv,
                     "valdemar_p4",
                     fv,
                     "valdemar_p5",
                     "valdemar_p6",
                     fv,
                     "valdemar_p7",
                     fv,
                     "valdemar_p8",
                     "valdemar_p9",
                     "valdemar_p10",
                     fv,
                     "valdemar_p11",
                     fv,
                     "valdemar_p12",
                     fv,
                     "valdemar_p13",
                     "valdemar_p14",
                     fv,
                     "valdemar_p15",
                     "valdemar_p25_iphone",
                     "valdemar_p16",
                     "valdemar_p17",
                     "valdemar_p18",
                     "valdemar_p19",
                     "valdemar_p20",
                     "valdemar_p21",
                     "valdemar_p22",
                     "valdemar_p23",
                     "valdemar_p24",
                     "valdemar_p25",
                     fv,
                     fv,
                     fv,
                     "valdemar_p39_iphone",
                     fv,
                     fv,
                     fv,
                     "valdemar_p26",
                     "valdemar_p27"};
    return c;
}

// Root custom properties that differ from "": "device|chapter|page" -> property.
const std::map<std::string, std::string> expectedCustom{
    {"ipad|valdemar|4", "physics"},      {"iphone|valdemar|6", "physics"},
    {"ipad|sketchbook|7", "physics"},    {"iphone|sketchbook|7", "physics"},
    {"ipad|sketchbook|16", "endvolume"}, {"iphone|sketchbook|16", "endvolume"},
    {"iphone|alone|4", "iphone"},        {"iphone|amontillado|19", "reduced"},
    {"iphone|amontillado|22", "iphone"}, {"iphone|amontillado|26", "iPhoneP26"},
};

// The count of dialog images hangs on the root class, not on the page number, because the same
// class stands at different page numbers on the two devices. A class that is not listed has none.
int dialogCount(const std::string& device, const std::string& cls) {
    static const std::map<std::string, int> all{
        {"amontillado_p5", 5},  {"amontillado_p11", 3}, {"amontillado_p18", 1}, {"amontillado_p20", 1},
        {"amontillado_p23", 1}, {"amontillado_p24", 1}, {"valdemar_p6", 1},     {"valdemar_p15", 1},
        {"valdemar_p20", 1},    {"valdemar_p24", 1}};
    // The one class whose count depends on the device, so it is answered before the shared table
    // is searched.
    if (cls == "alone_p2") return device == "ipad" ? 2 : 0;
    auto it = all.find(cls);
    return it == all.end() ? 0 : it->second;
}

// Lower case lets ".PNG" and ".png" compare equal; the dot stays in the result, and a name without
// an extension gives an empty string.
std::string lowerExt(const fs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Walks the document depth first and gathers string values only. Member names are not gathered,
// and numbers, booleans and nulls are passed over.
void collectStrings(const rapidjson::Value& v, std::vector<std::string>& out) {
    if (v.IsString())
        out.emplace_back(v.GetString());
    else if (v.IsObject())
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
            collectStrings(m->value, out);
    else if (v.IsArray())
        for (const auto& e : v.GetArray())
            collectStrings(e, out);
}

} // namespace

// Checks in both directions: each listed page must match the expected class at its place, and
// afterwards the number of pages seen per chapter must equal the length of the expected list.
// Without the second step a page absent from the listing would go unnoticed.
TEST(BookPages, EveryPageHasItsSceneWithItsClass) {
    for (const std::string device : {"ipad", "iphone"}) {
        const auto classes = expectedClasses(device);
        std::map<std::string, int> seen;
        for (const Page& page : pagesOf(device)) {
            SCOPED_TRACE(page.scene);
            ASSERT_TRUE(exists(page.scene));
            const SceneRoot root = sceneRoot(page.scene);
            ASSERT_TRUE(root.parsed);
            // A chapter that the table does not know makes at() throw, which fails the test.
            const auto& want = classes.at(page.chapter);
            // Guards the index below: pages count from 1, so page 5 reads want[4], and a page past
            // the end of the list stops the test here instead of reading outside the vector.
            ASSERT_LE(static_cast<size_t>(page.page), want.size());
            EXPECT_EQ(root.cls, want[page.page - 1]);
            // The key has the form "ipad|valdemar|4". A page without an entry must have an empty
            // property, so a stray value on another page fails too.
            auto custom = expectedCustom.find(device + "|" + page.chapter + "|" + std::to_string(page.page));
            EXPECT_EQ(root.custom, custom == expectedCustom.end() ? "" : custom->second);
            ++seen[page.chapter];
        }
        // A chapter that gave no page has no entry in seen; operator[] then adds one with 0, which
        // differs from the list's length.
        for (const auto& [chapter, list] : classes)
            EXPECT_EQ(seen[chapter], static_cast<int>(list.size())) << chapter;
    }
}

TEST(BookPages, TextAndDialogImagesInEveryLanguage) {
    // Texts first, dialogs second. The tablet's 81 pages are 24 + 27 for the two long chapters and
    // 30 for the others; the phone's 107 are 33 + 44 + 30. Its dialogs are 16 against 18, since
    // alone_p2 has two on the tablet only.
    const std::map<std::string, std::pair<int, int>> expected{{"ipad", {81, 18}}, {"iphone", {107, 16}}};
    for (const std::string device : {"ipad", "iphone"}) {
        int texts = 0, dialogs = 0;
        for (const Page& page : pagesOf(device)) {
            const std::string cls = sceneRoot(page.scene).cls;
            const std::string stem = page.chapter + "_" + device + "_p" + std::to_string(page.page) + "_";
            const std::string folder = "Texts/" + device + "/" + page.chapter + "/";
            const int n = dialogCount(device, cls);
            ++texts;
            // Added once per page, outside the language loop, so the totals do not grow with the
            // number of languages.
            dialogs += n;
            for (const std::string& lang : languages) {
                // Pages that hide or drop their text still load it.
                EXPECT_TRUE(exists(folder + "text_" + stem + lang + ".png"))
                    << folder << "text_" << stem << lang;
                // Runs one past the expected count to prove that no further image exists. With n =
                // 2, dialogs 1 and 2 must be there and 3 must not; with n = 0, only the absence of
                // dialog 1 is checked.
                for (int i = 1; i <= n + 1; ++i) {
                    const std::string dialog =
                        folder + "dialog_" + std::to_string(i) + "_" + stem + lang + ".png";
                    EXPECT_EQ(exists(dialog), i <= n) << dialog;
                }
            }
        }
        EXPECT_EQ(texts, expected.at(device).first) << device;
        EXPECT_EQ(dialogs, expected.at(device).second) << device;
    }
    // Images shared between pages lie outside the chapter folders, so the loop over the pages does
    // not reach them.
    for (const std::string& lang : languages) {
        for (const std::string device : {"ipad", "iphone"})
            EXPECT_TRUE(exists("Texts/" + device + "/z.commons/endvolume_" + lang + ".png"));
        EXPECT_TRUE(exists("Texts/ipad/z.commons/text_valdemar_blur_ipad_p26_" + lang + ".png"));
        EXPECT_TRUE(exists("Texts/iphone/z.commons/text_valdemar_blur_iphone_p43_" + lang + ".png"));
    }
    EXPECT_TRUE(exists("Texts/text_00notFound_ipad.png"));
}

// A text image is drawn over the page at the visible width: white lettering on a transparent picture.
// The credit roll's text is taller than the screen, since it rises through it.
TEST(BookPages, TextImagesAreWhiteOnTransparentAtTheVisibleWidth) {
    const std::map<std::string, std::pair<int, int>> screen{{"ipad", {1536, 2048}}, {"iphone", {640, 1136}}};
    for (const std::string device : {"ipad", "iphone"}) {
        const auto [width, height] = screen.at(device);
        // Declared inside the device loop, so that the pixel check starts anew for each device.
        std::set<std::string> looked; // one page of every chapter, pixel by pixel
        for (const Page& page : pagesOf(device)) {
            const std::string cls = sceneRoot(page.scene).cls;
            for (const std::string& lang : languages) {
                const std::string text = "Texts/" + device + "/" + page.chapter + "/text_" + page.chapter +
                                         "_" + device + "_p" + std::to_string(page.page) + "_" + lang +
                                         ".png";
                SCOPED_TRACE(text);
                int w = 0, h = 0, n = 0;
                // stbi_info reads the size from the header without decoding the pixels, which
                // keeps the size check cheap enough for each page and language.
                ASSERT_TRUE(stbi_info(path(text).c_str(), &w, &h, &n));
                EXPECT_EQ(w, width);
                if (cls == "credits_p1")
                    EXPECT_GT(h, height);
                else
                    EXPECT_LT(h, height);
                // insert reports false for a key that is already there. The key joins chapter and
                // language, so the first page of a chapter is decoded once in each language and
                // the later ones stop here.
                if (!looked.insert(page.chapter + lang).second) continue;
                // The last argument forces four channels, so each pixel takes four bytes whatever
                // the file stores; n receives the file's own channel count and is not used for the
                // stride.
                unsigned char* px = stbi_load(path(text).c_str(), &w, &h, &n, 4);
                ASSERT_NE(px, nullptr);
                size_t opaque = 0, coloured = 0;
                for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
                    const unsigned char* p = px + i * 4;
                    opaque += p[3] == 255;
                    // Colour counts only where something is visible: a black pixel with alpha 0
                    // passes, while one of 255, 255, 249 with alpha 1 is counted. Values from 250
                    // up are taken as white.
                    coloured += p[3] > 0 && (p[0] < 250 || p[1] < 250 || p[2] < 250);
                }
                // px[3] is the alpha of the first pixel, the top left one.
                EXPECT_EQ(px[3], 0) << "the corner is transparent";
                EXPECT_GT(opaque, 0u) << "the lettering is there";
                EXPECT_EQ(coloured, 0u) << "no pixel is other than white";
                stbi_image_free(px);
            }
        }
    }
}

TEST(BookPages, MenuPicturesOfEveryPageAndChapter) {
    // Lives outside the device loop, so both devices and the default picture must agree on one
    // size. The thumbnail sizes are gathered per device and chapter instead, and may differ
    // between those.
    std::set<std::pair<int, int>> chapterSizes;
    for (const std::string device : {"ipad", "iphone"}) {
        std::map<std::string, std::set<std::pair<int, int>>> thumbSizes;
        for (const Page& page : pagesOf(device)) {
            const std::string thumb = "Menu/Miniaturas/mini_" + page.chapter + "_p" +
                                      std::to_string(page.page) + "_" + device + ".jpg";
            int w = 0, h = 0, n = 0;
            ASSERT_TRUE(stbi_info(path(thumb).c_str(), &w, &h, &n)) << thumb;
            // Equal sizes collapse in the set, so more than one entry means that some thumbnail of
            // the chapter differs.
            thumbSizes[page.chapter].insert({w, h});
            const std::string chapterImage =
                "Menu/chapterImages/chapterImage_" + page.chapter + "_" + device + ".png";
            ASSERT_TRUE(stbi_info(path(chapterImage).c_str(), &w, &h, &n)) << chapterImage;
            chapterSizes.insert({w, h});
        }
        // One pixel size per chapter: the strip fixes its scale from the first thumbnail.
        for (const auto& [chapter, sizes] : thumbSizes)
            EXPECT_EQ(sizes.size(), 1u) << device << " " << chapter;
        EXPECT_TRUE(exists("Menu/Miniaturas/mini_default_" + device + ".jpg"));
    }
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(path("Menu/chapterImages/chapterImage_default.png").c_str(), &w, &h, &n));
    // The default picture joins the set before it is counted; otherwise a default of another size
    // would pass.
    chapterSizes.insert({w, h});
    EXPECT_EQ(chapterSizes.size(), 1u) << "all chapter pictures share one size";
}

TEST(BookFiles, NamedResourcesArePresent) {
    for (const char* file : {"default_NRM.png", "Images/Normalmaps/normalmap_amontillado_p15.png",
                             "Images/blackSolid.jpg", "Images/lightbulb.png", "Images/paint.png",
                             "Images/socialImage.jpg", "Menu/imagen_menu_bannerdefault_ipad.jpg",
                             "Video/Intro 750x1334.mp4", "BSO/MasterBank.bank", "BSO/MasterBank.strings.bank",
                             "FX/interface/FX_turnPageForward.mp3", "FX/interface/FX_turnPageBack.mp3",
                             "FX/tarvel/fx_tarvel_p23_rascar.ogg", "Particles/particula_scratch.plist"})
        EXPECT_TRUE(exists(file)) << file;
    int w = 0, h = 0, n = 0;
    unsigned char* flat = stbi_load(path("default_NRM.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(flat, nullptr);
    // A normal map stores each axis as a byte from 0 to 255 for -1 to 1, so 128, 128, 255 is about
    // 0, 0, 1: a surface facing straight out. Only the first pixel is looked at.
    EXPECT_EQ(flat[0], 128);
    EXPECT_EQ(flat[1], 128);
    EXPECT_EQ(flat[2], 255);
    stbi_image_free(flat);
    // The intro, as the video player opens it: 3 s of pictures with a sound track.
    std::string error;
    // The result must not be null before its properties are read; the decoder's own message
    // explains a failure.
    const auto intro = stage::VideoDecoder::open(path("Video/Intro 750x1334.mp4"), error);
    ASSERT_NE(intro, nullptr) << error;
    EXPECT_NEAR(intro->duration(), 3.0, 0.02);
    EXPECT_EQ(intro->width(), 750);
    EXPECT_EQ(intro->height(), 1334);
    EXPECT_TRUE(intro->hasAudio());
}

// Every picture, sound, video, property list and JSON document of the book reads back.
TEST(BookFiles, EveryFileDecodes) {
    std::vector<fs::path> files;
    // Names that start with a dot, such as those a file manager leaves behind, are not part of the
    // book.
    for (const auto& e : fs::recursive_directory_iterator(bookDir()))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    // An empty or half-built folder would otherwise pass, as there would be little or nothing to
    // decode.
    ASSERT_GT(files.size(), 1000u);

    // The workers share the list of faults under this lock and the next file index as an atomic.
    // The list of files itself is complete before they start and is only read.
    std::mutex lock;
    std::vector<std::string> faults;
    std::atomic<size_t> next{0};
    // Faults are gathered rather than reported at once, so one bad file does not stop the others
    // and the report does not depend on which thread came first.
    auto fault = [&](const fs::path& p, const std::string& what) {
        std::lock_guard<std::mutex> g(lock);
        faults.push_back(fs::relative(p, bookDir()).string() + ": " + what);
    };
    auto check = [&] {
        // fetch_add hands each index to exactly one worker, and a worker ends when its index
        // reaches the number of files. Slow files therefore do not hold up a fixed share of the
        // others.
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            const fs::path& p = files[i];
            const std::string ext = lowerExt(p);
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
                int w = 0, h = 0, n = 0;
                unsigned char* pixels = stbi_load(p.c_str(), &w, &h, &n, 4);
                if (!pixels || w <= 0 || h <= 0)
                    fault(p, stbi_failure_reason() ? stbi_failure_reason() : "no picture");
                // Also reached with a null pointer after a failed decode, which the free function
                // accepts.
                stbi_image_free(pixels);
            } else if (ext == ".mp3" || ext == ".ogg" || ext == ".wav") {
                SF_INFO info{};
                SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
                if (!f) {
                    fault(p, sf_strerror(nullptr));
                    continue;
                }
                std::vector<float> buf(4096);
                // The buffer holds 4096 floats but libsndfile counts in frames, so the size is
                // divided by the channels: 2048 frames for stereo. Only the start of the sound is
                // read.
                const sf_count_t got =
                    sf_readf_float(f, buf.data(), static_cast<sf_count_t>(buf.size()) / info.channels);
                sf_close(f);
                // A sample rate of 0 gives 0 seconds, which falls outside both of the ranges below
                // and is reported.
                const double seconds =
                    info.samplerate ? static_cast<double>(info.frames) / info.samplerate : 0;
                const bool loop = ext == ".ogg";
                // The container follows the name: the audio layer picks its decoder by the extension.
                const int container = info.format & SF_FORMAT_TYPEMASK;
                // The mask drops the encoding and keeps the container, so a 16-bit and a float WAV
                // both count as WAV.
                if (container != (ext == ".mp3"   ? SF_FORMAT_MPEG
                                  : ext == ".ogg" ? SF_FORMAT_OGG
                                                  : SF_FORMAT_WAV))
                    fault(p, "is not the format its extension names");
                // The length is judged only when samples could be read, so a silent failure is not
                // reported twice. The .ogg files are the loops; the other two formats are
                // one-shots.
                if (got <= 0) fault(p, "no samples");
                // One-shots stay under a second and a half (MP3 pads a few frames); loops last seconds.
                else if (loop ? (seconds < 1.9 || seconds > 4.1) : (seconds <= 0 || seconds > 1.5))
                    fault(p, "lasts " + std::to_string(seconds) + " s");
            } else if (ext == ".mp4") {
                std::string error;
                // Opening the video is the whole check; no picture is asked for. The decoder is a
                // temporary and goes away at the end of the statement.
                if (!stage::VideoDecoder::open(p.string(), error)) fault(p, error);
            } else if (ext == ".plist") {
                // Through the engine's reader, as the book reads them.
                const std::string text = readFile(p.string());
                if (stage::PropertyList::parse(text.data(), text.size(), p.string()).isNull())
                    fault(p, "not a property list");
            } else if (ext == ".csb" || ext == ".json" || ext == ".bank") {
                // Scenes and banks of the demo book are JSON text in spite of their extensions.
                rapidjson::Document doc;
                doc.Parse(readFile(p.string()).c_str());
                if (doc.HasParseError()) fault(p, "not JSON");
            }
        }
    };
    std::vector<std::thread> pool;
    // Between two and eight workers: hardware_concurrency may return 0 when the number is unknown,
    // which gives 2, and a machine with 16 gives 8.
    for (unsigned t = 0; t < std::max(2u, std::min(8u, std::thread::hardware_concurrency())); ++t)
        pool.emplace_back(check);
    // After the joins no worker is left, so the faults can be sorted and read without the lock.
    for (auto& t : pool)
        t.join();
    std::sort(faults.begin(), faults.end());
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

// The committed sources are text: every picture, sound and video is generated in the build tree.
TEST(BookFiles, SourcesAreTextOnly) {
    // A list of what is allowed, so a new kind of source file fails until it is added here.
    const std::set<std::string> kinds{".plist", ".csb", ".json", ".atlas", ".bank", ".txt", ".md"};
    for (const auto& e : fs::recursive_directory_iterator(ORV_BOOK_SOURCE_DIR)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), ORV_BOOK_SOURCE_DIR).string();
        EXPECT_TRUE(kinds.count(lowerExt(e.path()))) << rel;
        // Text holds no zero byte, while packed formats nearly always do, so this catches binary
        // content under a permitted extension.
        EXPECT_EQ(readFile(e.path().string()).find('\0'), std::string::npos) << rel << " holds binary data";
    }
}

// A loop's last sample leads into its first as smoothly as any two neighbours inside it.
TEST(BookFiles, LoopsAreSeamless) {
    int loops = 0;
    for (const auto& e : fs::recursive_directory_iterator(bookDir())) {
        if (lowerExt(e.path()) != ".ogg") continue;
        SCOPED_TRACE(fs::relative(e.path(), bookDir()).string());
        ++loops;
        SF_INFO info{};
        SNDFILE* f = sf_open(e.path().c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        // Samples of all channels are interleaved, so the buffer needs frames times channels.
        std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
        const sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
        sf_close(f);
        ASSERT_GT(got, 2);
        for (int c = 0; c < info.channels; ++c) {
            // Finds one channel in the interleaved data: in stereo, frame 5 of channel 1 is at 5 *
            // 2 + 1 = 11.
            auto at = [&](sf_count_t i) { return frames[static_cast<size_t>(i) * info.channels + c]; };
            // The largest jump between neighbours sets the scale for the seam, since a loud or
            // high sound has larger steps than a soft one. With a largest step of 0.04 the seam
            // may jump by 0.07; the fixed 0.01 leaves room for nearly silent loops.
            float step = 0;
            for (sf_count_t i = 1; i < got; ++i)
                step = std::max(step, std::fabs(at(i) - at(i - 1)));
            EXPECT_LE(std::fabs(at(0) - at(got - 1)), step * 1.5f + 0.01f) << "channel " << c;
        }
    }
    // Keeps the test from passing when the search finds few loops or none.
    EXPECT_GT(loops, 10);
}

// Scene files, the bank and particle definitions name only files that the book holds.
TEST(BookFiles, ReferencedFilesExist) {
    const std::set<std::string> kinds{".png", ".jpg", ".jpeg", ".plist", ".csb", ".ogg", ".mp3", ".wav"};
    for (const auto& e : fs::recursive_directory_iterator(bookDir())) {
        const std::string ext = lowerExt(e.path());
        if (ext != ".csb" && ext != ".bank") continue;
        rapidjson::Document doc;
        doc.Parse(readFile(e.path().string()).c_str());
        std::vector<std::string> strings;
        collectStrings(doc, strings);
        // A bank names its music relative to its own folder.
        const std::string base =
            ext == ".bank" ? fs::relative(e.path().parent_path(), bookDir()).string() + "/" : std::string();
        for (const std::string& s : strings) {
            // Strings are told apart by their extension alone: node names, classes and event paths
            // have none of these and are skipped.
            if (!kinds.count(lowerExt(fs::path(s)))) continue;
            // A scene's names count from the book's root, so base is empty. For
            // BSO/MasterBank.bank it is "BSO/", and a music file x.ogg is looked for as BSO/x.ogg.
            EXPECT_TRUE(exists(base + s)) << fs::relative(e.path(), bookDir()) << " names " << s;
        }
    }
    // A particle picture lies beside its definition.
    for (const auto& e : fs::directory_iterator(path("Particles"))) {
        if (lowerExt(e.path()) != ".plist") continue;
        const std::string rel = fs::relative(e.path(), bookDir()).string();
        PlistFile particle(rel);
        const std::string texture = plistString(item(particle.root(), "textureFileName"));
        // Tested apart from the next line, where an empty name would leave just the folder's path.
        EXPECT_FALSE(texture.empty()) << rel;
        EXPECT_TRUE(exists("Particles/" + texture)) << rel << " names " << texture;
    }
}

// A scratch layer's canvas takes the revealed picture's size and covers the layer from its origin, so
// the revealed and the cover picture (children 0 and 1) lie at the layer's centre, at the layer's size.
TEST(BookPages, ScratchPicturesFillTheirLayer) {
    int layers = 0;
    // A std::function, because a lambda held in auto cannot call itself by name.
    std::function<void(const rapidjson::Value&, const std::string&)> visit = [&](const rapidjson::Value& node,
                                                                                 const std::string& scene) {
        auto children = node.FindMember("children");
        if (children == node.MemberEnd()) return;
        if (std::string(node["class"].GetString()) == "ORVScratch") {
            ++layers;
            const auto& size = node["size"];
            // A failed ASSERT returns from this call of visit only; the walk goes on with the
            // other nodes. It must come before the loop, which reads children 0 and 1.
            ASSERT_GE(children->value.Size(), 2u) << scene;
            for (unsigned i = 0; i < 2; ++i) {
                const auto& picture = children->value[i];
                SCOPED_TRACE(scene + ": " + picture["name"].GetString());
                // Half a unit of tolerance allows for rounded centres: a layer 401 wide has its
                // centre at 200.5, so 200 and 201 both pass.
                EXPECT_NEAR(picture["position"][0].GetDouble(), size[0].GetDouble() / 2, 0.5);
                EXPECT_NEAR(picture["position"][1].GetDouble(), size[1].GetDouble() / 2, 0.5);
                EXPECT_EQ(picture["size"], size);
            }
        }
        // Descends below scratch layers as well, so a layer at whatever depth is found.
        for (const auto& child : children->value.GetArray())
            visit(child, scene);
    };
    for (const std::string device : {"ipad", "iphone"})
        for (const Page& page : pagesOf(device)) {
            rapidjson::Document doc;
            doc.Parse(readFile(path(page.scene)).c_str());
            visit(doc["root"], page.scene);
        }
    // A lower bound shows that the walk really met scratch layers on both devices' pages taken
    // together.
    EXPECT_GE(layers, 30);
}

// Several pages compare an unconverted touch with a box in the parent's space, so the full-screen
// picture and the containers directly under a page sit at the origin, unscaled and unrotated. The one
// exception is amontillado's carnival, whose wide background pans from off-centre.
TEST(BookPages, ContainersUnderThePageSitAtTheOrigin) {
    const std::set<std::string> names{"background", "pageHolder", "parallaxContainer", "maskContainer"};
    // A property that is missing or not a number takes the value given by the caller, so a scene
    // may leave defaults out.
    auto number = [](const rapidjson::Value& node, const char* key, double fallback) {
        auto m = node.FindMember(key);
        return m != node.MemberEnd() && m->value.IsNumber() ? m->value.GetDouble() : fallback;
    };
    // Accepts three forms: missing gives the fallback twice, a single number counts for both axes,
    // so a scale of 1 becomes 1, 1, and an array gives its first two elements.
    auto pair = [](const rapidjson::Value& node, const char* key, double fallback) {
        auto m = node.FindMember(key);
        if (m == node.MemberEnd()) return std::make_pair(fallback, fallback);
        if (m->value.IsNumber()) return std::make_pair(m->value.GetDouble(), m->value.GetDouble());
        return std::make_pair(m->value[0].GetDouble(), m->value[1].GetDouble());
    };
    for (const std::string device : {"ipad", "iphone"}) {
        for (const Page& page : pagesOf(device)) {
            rapidjson::Document doc;
            doc.Parse(readFile(path(page.scene)).c_str());
            ASSERT_FALSE(doc.HasParseError()) << page.scene;
            // Skipped by class rather than by page number, because this page is number 4 on the
            // tablet and 5 on the phone.
            if (std::string(doc["root"]["class"].GetString()) == "amontillado_p4") continue;
            for (const auto& child : doc["root"]["children"].GetArray()) {
                const std::string name = child.HasMember("name") ? child["name"].GetString() : "";
                // Only direct children of the root with one of these names are held to the rule;
                // other nodes may sit anywhere.
                if (!names.count(name)) continue;
                SCOPED_TRACE(page.scene + ": " + name);
                EXPECT_EQ(pair(child, "position", 0), std::make_pair(0.0, 0.0));
                EXPECT_EQ(pair(child, "anchor", 0), std::make_pair(0.0, 0.0));
                // The fallback here is 1, not 0, since a node that names no scale is drawn at its
                // own size.
                EXPECT_EQ(pair(child, "scale", 1), std::make_pair(1.0, 1.0));
                EXPECT_EQ(number(child, "rotation", 0), 0.0);
            }
        }
    }
}
