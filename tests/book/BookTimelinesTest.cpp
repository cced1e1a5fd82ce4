// The timelines that pages and views play: their clips load through the scene loader, and every node
// they animate (by action tag) is in each scene they run on, on both devices.

#include "BookReader.h"

#include "stage/base/Ref.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>

using namespace booktest;

namespace {

// One row of the table: a timeline file, the clips it must have and the scenes whose nodes it
// moves. missingClip names a clip that must be absent; left null, that check is skipped.
struct Played {
    std::string file;
    std::vector<const char*> clips;
    std::vector<std::string> scenes; // the page scenes it runs on
    const char* missingClip = nullptr;
};

// Gives the scene path in the same form as pagesOf(), so ipad("cover", 1) is
// ORV/escenas/ipad/cover/cover_p1_ipad.csb.
std::string ipad(const std::string& chapter, int page) {
    return "ORV/escenas/ipad/" + chapter + "/" + chapter + "_p" + std::to_string(page) + "_ipad.csb";
}
// Takes the phone's own page number, which often differs from the iPad's because the phone splits
// some chapters into more pages: amontillado page 9 on the iPad is paired with page 11 here.
std::string phone(const std::string& chapter, int page) {
    return "ORV/escenas/iphone/" + chapter + "/" + chapter + "_p" + std::to_string(page) + "_iphone.csb";
}
// Prefab paths use the ipad folder and the iPad page number, also in rows whose scenes are phone
// pages. The rat of amontillado page 16, for example, runs on phone page 18 too.
std::string prefab(const std::string& chapter, int page, const std::string& view) {
    return "ORV/assets/ipad/" + chapter + "/p" + std::to_string(page) + "/prefabs/" + view + ".csb";
}

// Each row pairs a timeline with every scene it is checked against. Where a page has its own phone
// timeline, as amontillado 23 and phone 32 do, there are two rows with one scene each.
std::vector<Played> played() {
    return {
        // Page files read as timelines: the iPad file on every device, except the two phone files.
        {"ORV/escenas/ipad/cover/cover_p1_ipad.csb", {"animation"}, {ipad("cover", 1), phone("cover", 1)}},
        {"ORV/escenas/ipad/alone/alone_p4_ipad.csb",
         {"animation1", "animation2", "animation3"},
         {ipad("alone", 4)},
         "animation4"},
        {"ORV/escenas/ipad/amontillado/amontillado_p9_ipad.csb",
         {"animation"},
         {ipad("amontillado", 9), phone("amontillado", 11)}},
        {"ORV/escenas/ipad/amontillado/amontillado_p12_ipad.csb",
         {"animation"},
         {ipad("amontillado", 12), phone("amontillado", 14)}},
        {"ORV/escenas/ipad/amontillado/amontillado_p14_ipad.csb",
         {"animation"},
         {ipad("amontillado", 14), phone("amontillado", 16)}},
        {"ORV/escenas/ipad/amontillado/amontillado_p15_ipad.csb",
         {"animation"},
         {ipad("amontillado", 15), phone("amontillado", 17)}},
        {"ORV/escenas/ipad/amontillado/amontillado_p23_ipad.csb", {"animation"}, {ipad("amontillado", 23)}},
        {"ORV/escenas/iphone/amontillado/amontillado_p32_iphone.csb",
         {"animation"},
         {phone("amontillado", 32)}},
        {"ORV/escenas/ipad/amontillado/amontillado_p24_ipad.csb",
         {"animation", "animation1"},
         {ipad("amontillado", 24), phone("amontillado", 33)}},
        {"ORV/escenas/ipad/valdemar/valdemar_p6_ipad.csb",
         {"animation", "animation2"},
         {ipad("valdemar", 6), phone("valdemar", 9)}},
        {"ORV/escenas/ipad/valdemar/valdemar_p12_ipad.csb",
         {"animation"},
         {ipad("valdemar", 12), phone("valdemar", 19)}},
        {"ORV/escenas/ipad/valdemar/valdemar_p24_ipad.csb",
         {"animation"},
         {ipad("valdemar", 24), phone("valdemar", 34)}},
        {"ORV/escenas/ipad/valdemar/valdemar_p25_ipad.csb",
         {"animation"},
         {ipad("valdemar", 25), phone("valdemar", 35)}},
        {"ORV/escenas/ipad/valdemar/valdemar_p26_ipad.csb", {"animation"}, {ipad("valdemar", 26)}},
        {"ORV/escenas/iphone/valdemar/valdemar_p43_iphone.csb", {"animation"}, {phone("valdemar", 43)}},
        // Prefab timelines, run on the page (or, for the beetle, on the phone's bug view).
        {prefab("alone", 3, "View_alone_P3_bottle"), {"animation"}, {ipad("alone", 3), phone("alone", 3)}},
        {prefab("alone", 3, "View_alone_P3_cascade"), {"animation"}, {ipad("alone", 3), phone("alone", 3)}},
        {prefab("alone", 3, "View_alone_P3_frog"), {"animation"}, {ipad("alone", 3), phone("alone", 3)}},
        {prefab("alone", 4, "View_alone_P4_bug"), {"animation"}, {phone("alone", 4)}},
        {prefab("amontillado", 7, "View_amontillado_P7_catTail"),
         {"animation"},
         {ipad("amontillado", 7), phone("amontillado", 9)}},
        {prefab("amontillado", 7, "View_amontillado_P7_cat"),
         {"animation"},
         {ipad("amontillado", 7), phone("amontillado", 9)}},
        {prefab("amontillado", 7, "View_amontillado_P7_people"),
         {"animation"},
         {ipad("amontillado", 7), phone("amontillado", 9)}},
        {prefab("amontillado", 16, "View_amontillado_P16_rat"),
         {"animation"},
         {ipad("amontillado", 16), phone("amontillado", 18)}},
        {prefab("amontillado", 19, "View_amontillado_P19_card"),
         {"animation", "animation2"},
         {ipad("amontillado", 19), phone("amontillado", 22)}},
        {prefab("valdemar", 7, "View_valdemar_P7_oldMan"),
         {"animation"},
         {ipad("valdemar", 7), phone("valdemar", 11)}},
        {prefab("valdemar", 24, "View_valdemar_P24_dialog"),
         {"animation"},
         {ipad("valdemar", 24), phone("valdemar", 34)}},
        {prefab("valdemar", 25, "View_valdemar_P25_visceras"),
         {"animation"},
         {ipad("valdemar", 25), phone("valdemar", 35)}},
        {prefab("valdemar", 26, "View_valdemar_P26_scare"),
         {"animation"},
         {ipad("valdemar", 26), phone("valdemar", 43)}},
    };
}

// Walks the node tree depth first and gathers the action tags into the set. A node without an
// integer tag adds nothing, but its children are still visited, so tagged nodes below an untagged
// parent are found. A value that is not an object ends that branch.
void collectTags(const rapidjson::Value& node, std::set<int>& tags) {
    if (!node.IsObject()) return;
    auto tag = node.FindMember("actionTag");
    if (tag != node.MemberEnd() && tag->value.IsInt()) tags.insert(tag->value.GetInt());
    auto children = node.FindMember("children");
    if (children != node.MemberEnd() && children->value.IsArray())
        for (const auto& c : children->value.GetArray())
            collectTags(c, tags);
}

rapidjson::Document document(const std::string& relative) {
    rapidjson::Document doc;
    // Parse copies the strings it keeps into the document, so the temporary text from readFile may
    // go away at the end of this line.
    doc.Parse(readFile(path(relative)).c_str());
    return doc;
}

} // namespace

// Checks each row in two ways: the scene loader must build the timeline with its clips, and the
// raw JSON must show that each action tag the tracks use exists in every listed scene. The second
// check matters because a tag with no matching node leaves its track nothing to move.
TEST(BookTimelines, ClipsLoadAndAnimateNodesOfEveryScene) {
    stage::testing::HarnessOptions options;
    options.resourceRoot = bookDir();
    // Created before any timeline is loaded, since the loader is given paths relative to the
    // resource root set in these options. document() does not depend on it and builds the full
    // path itself.
    stage::testing::Harness harness(options);
    const std::vector<Played> list = played();
    // Guards against a row being dropped by accident; the number has to change along with the
    // table.
    ASSERT_EQ(list.size(), 28u);
    for (const Played& p : list) {
        const std::string& file = p.file;
        SCOPED_TRACE(file);
        stage::RefPtr<stage::Timeline> timeline(stage::SceneLoader::createTimeline(file));
        ASSERT_TRUE(timeline);
        for (const char* clip : p.clips)
            EXPECT_TRUE(timeline->hasClip(clip)) << clip;
        // A clip the page asks for that the file lacks: the page must cope (nothing plays).
        if (p.missingClip) {
            // This check is reversed: for the iPad's alone page 4 it fails as soon as "animation4"
            // appears in the file, which shows that the row no longer describes the book.
            EXPECT_FALSE(timeline->hasClip(p.missingClip));
        }

        // The file is read a second time as plain JSON to get at the action tags of its tracks.
        // The member lookups below expect timeline, tracks and actionTag to be present, as
        // RapidJSON's operator[] asserts on a missing name.
        const rapidjson::Document doc = document(file);
        // A set, because several tracks may animate the same node, for example its position and
        // its scale.
        std::set<int> animated;
        for (const auto& track : doc["timeline"]["tracks"].GetArray())
            animated.insert(track["actionTag"].GetInt());
        // With no tags the loop over the scenes would pass without comparing anything, so an empty
        // timeline has to fail here.
        EXPECT_FALSE(animated.empty());
        for (const std::string& scene : p.scenes) {
            // A new set for each scene, so that a tag found in the iPad scene can't hide its
            // absence from the phone scene.
            std::set<int> present;
            // The temporary document lives until the end of this statement, and only plain
            // integers are copied out of it, so nothing in the set refers to it afterwards.
            collectTags(document(scene)["root"], present);
            // Tags are checked one by one without stopping, so a single run lists every missing
            // tag with its scene. Extra tags in the scene are fine, as a timeline need not move
            // every node.
            for (int tag : animated)
                EXPECT_TRUE(present.count(tag)) << scene << " lacks action tag " << tag;
        }
    }
}
