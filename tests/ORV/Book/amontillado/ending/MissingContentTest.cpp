// Amontillado's last pages and views in scenes that lack what they look for: each missing node is
// logged once, the steps that need it are skipped, and the page plays on without failing.

#include "Book/amontillado/View_amontillado_P20_fortunato.h"
#include "Book/amontillado/View_amontillado_P21_montresor.h"
#include "Book/amontillado/View_amontillado_P23_montresor.h"
#include "Book/amontillado/View_amontillado_P24_rat.h"
#include "Book/amontillado/amontillado_p24.h"
#include "Ending.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Pages/ORVReaders.h"
#include "stage/io/FileUtils.h"

#include <gtest/gtest.h>

#include <set>

using orvtest::Story;
using stage::Vec2;

namespace {
// One row: a class and the node paths it looks for in vain in a bare scene. The last two members
// have defaults, so that the page rows can leave them out.
struct Case {
    std::string cls;
    int page; // the reader's position, so the page finds its text
    std::vector<std::string> missing;
    std::string custom = "";
    // True for a class that is shown as a child of a bare page instead of being the root; `custom`
    // then goes into the custom field of its node.
    bool view = false;
};

// Built at the first call and kept for the whole run, so the references the tests take stay valid
// and the size is ready when the suite is instantiated.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"amontillado_p15", 15, {"background/fortunatoSpine", "background/bg"}},
        {"amontillado_p16", 16, {"background/ratRect", "background/arc", "background/lightPlaceHolder"}},
        {"amontillado_p17", 17, {"background", "background/chain1", "background/chain2"}},
        {"amontillado_p18", 18, {"parallaxContainer", "background", "arc", "image", "dialogPlaceHolder"}},
        {"amontillado_p19", 19, {"parallaxContainer"}},
        {"amontillado_p20",
         20,
         {"parallaxContainer", "pageHolder/wall", "pageHolder/blackSolid", "fortunatoPH/blackSolid",
          "pageHolder/shadow", "fortunatoPH/fortunato", "pageHolder/dialogPlaceHolder",
          "pageHolder/wall/wall2"}},
        {"amontillado_p21", 21, {"background/shadow", "background"}},
        {"amontillado_p22", 22, {}},
        {"amontillado_p23",
         23,
         {"pageHolder", "pageHolder/textPlaceHolder", "pageHolder/blackSolid", "pageHolder/dialogPlaceHolder",
          "pageHolder/montresor", "pageHolder/parallaxContainer"}},
        {"amontillado_p24",
         24,
         {"parallaxContainer", "background", "halo", "lightPH", "arc", "esqueletons", "blackSolid", "rat1",
          "rat2", "backgroundRIP", "dialogPlaceHolder", "torchHead", "redTint"}},
        {"View_amontillado_P20_fortunato", 20, {}, "", true},
        {"View_amontillado_P21_montresor", 21, {}, "", true},
        {"View_amontillado_P23_montresor", 23, {}, "", true},
        {"View_amontillado_P24_rat", 24, {}, "2", true},
    };
    return all;
}

std::string writeScene(Story& story, const std::string& name, const std::string& json) {
    const std::string path = story.run.h.writablePath() + name + ".csb";
    EXPECT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(json, path));
    return path;
}
} // namespace

class AmontilladoEndingLookup : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AmontilladoEndingLookup, InASceneOfItsRootAloneLogsEachMissingNodeOnceAndPlaysOn) {
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.cls);
    Story story;
    // Registered before the scene is loaded, since its JSON names the view classes.
    ORVReaders::add<View_amontillado_P20_fortunato, View_amontillado_P21_montresor,
                    View_amontillado_P23_montresor, View_amontillado_P24_rat>();
    story.run.moveTo("amontillado", c.page);
    // A view is put under page 22, whose own row expects no missing node; a page is the root with
    // no children at all.
    const std::string json =
        c.view
            ? R"({"version": 1, "root": {"class": "amontillado_p22", "name": "page", "children": [
                     {"class": ")" +
                  c.cls + R"(", "name": "view", "position": [768, 400], "custom": ")" + c.custom + R"("}]}})"
            : R"({"version": 1, "root": {"class": ")" + c.cls + R"(", "name": "page"}})";
    story.logs().clear();
    ASSERT_NE(story.run.show(writeScene(story, c.cls, json)), nullptr);
    // With touches, and through the whole of the ending's script (its own turn at 41 s).
    story.seconds(3);
    story.tap(Vec2(768, 450));
    story.run.h.drag(Vec2(200, 300), Vec2(600, 700), 20);
    // For page 24 the two waits alone come to 43 s, so the bare page also has to get through its
    // own leaving.
    story.seconds(c.page == 24 ? 40 : 10);
    ASSERT_NE(story.run.manager()->currentPageNode, nullptr);

    // Multisets, so that a node logged twice fails the comparison while the order of the lines
    // does not matter.
    std::multiset<std::string> expected, logged;
    for (const std::string& path : c.missing)
        expected.insert(c.cls + ": no node '" + path + "'");
    // Searching backwards from position 0 can match only at the start of a line. Lines of other
    // classes, such as the page around a view, are left out.
    for (const std::string& line : story.logs().lines())
        if (line.rfind(c.cls + ":", 0) == 0) logged.insert(line);
    EXPECT_EQ(logged, expected);
}

// The range stops before its upper bound, so each row gets one test and a new row is taken in
// without a change here.
INSTANTIATE_TEST_SUITE_P(Classes, AmontilladoEndingLookup, ::testing::Range<std::size_t>(0, cases().size()));

TEST(AmontilladoP24, ALitNodeThatIsNotASpriteIsLeftUnlitAndTheOthersDimOnTheirOwn) {
    Story story;
    story.run.moveTo("amontillado", 24);
    // The book's page with its arc as a plain node.
    std::string scene = stage::FileUtils::getInstance()->getStringFromFile(
        story.run.h.resourceRoot() + "ORV/escenas/ipad/amontillado/amontillado_p24_ipad.csb");
    const std::size_t arc = scene.find("\"name\": \"arc\"");
    ASSERT_NE(arc, std::string::npos);
    // The nearest "Sprite" before the name is the arc's own class only because the node's class is
    // written ahead of its name. The 8 replaced characters are the word with its two quotes. If
    // the word were not found, replace would throw and the test would fail.
    const std::size_t cls = scene.rfind("\"Sprite\"", arc);
    scene.replace(cls, 8, "\"Node\"");
    story.logs().clear();
    auto* page = dynamic_cast<amontillado_p24*>(story.run.show(writeScene(story, "p24_plain_arc", scene)));
    ASSERT_NE(page, nullptr);
    // One fewer than the three of the unchanged page: the arc is left out of the lighting but is
    // still found as a node.
    EXPECT_EQ(page->litSprites.size(), 2u);
    ASSERT_NE(page->light, nullptr);
    EXPECT_EQ(story.logs().count("amontillado_p24: no node 'arc' of class Sprite"), 1u);
    // One second past the end of the fade at 26 s, which has to finish with two lit sprites as it
    // does with three.
    story.seconds(27);
    EXPECT_EQ(page->light->getDepth(), 0);
    EXPECT_NE(page->arc, nullptr) << "still zoomed";
}
