// Where the views of the scene files stand: each view adds its skeletons at its own origin, so a
// view's origin is where its skeleton's root stands, and every skeleton of every view, on both
// devices, lies inside the visible area in its setup pose.

#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {
const std::string BOOK = ORV_BOOK_DIR;

// The skeletons each view class shows; "*" stands for the view node's custom property.
const std::map<std::string, std::vector<std::string>>& skeletonsOfViews() {
    // Built at the first call and shared afterwards. An empty list marks a view that is known but
    // has no skeleton to measure, whereas a class absent from the map is reported as a problem.
    // With the custom property "2", "spine_amontillado_p24_rata*" becomes
    // "spine_amontillado_p24_rata2".
    static const std::map<std::string, std::vector<std::string>> all{
        {"View_alone_P2_scene",
         {"spine_alone_p2_madre", "spine_alone_p2_bruma", "spine_alone_p2_humo", "spine_alone_p2_wend",
          "spine_alone_p2_tumba"}},
        {"View_alone_P4_bug", {}},
        {"View_alone_P4_room", {"spine_alone_p4_tormenta"}},
        {"View_alone_P5_cape", {"spine_alone_p5_nen", "spine_alone_p5_capa"}},
        {"View_alone_P5_cloud", {"spine_alone_p5_nube"}},
        {"View_dorado_P2_warrior", {"spine_dorado_p2_caballero"}},
        {"View_dorado_P4_dementor", {"spine_dorado_p4_*"}},
        {"View_dorado_P5_clouds", {"spine_dorado_p5_*"}},
        {"View_dorado_P5_crow", {"spine_dorado_p5_cuervo"}},
        {"View_dorado_P5_skull", {"spine_dorado_p5_cabeza"}},
        {"View_dorado_P5_warrior", {"spine_dorado_p5_caballero_capa"}},
        {"View_amontillado_P4_fireworks", {}},
        {"View_amontillado_P4_fortunato", {"spine_amontillado_p4_fortunato", "spine_amontillado_p4_vino"}},
        {"View_amontillado_P5_fortunato", {"spine_amontillado_p5_fortunato"}},
        {"View_amontillado_P5_montresor", {"spine_amontillado_p5_montresor"}},
        {"View_amontillado_P9_fortunato", {"spine_amontillado_p9_fortunato"}},
        {"View_amontillado_P11_foot", {"spine_amontillado_p11_serpiente"}},
        {"View_amontillado_P15_characters", {"spine_amontillado_p15_*"}},
        {"View_amontillado_P18_fortunato",
         {"spine_amontillado_p18_encadenado", "spine_amontillado_p18_sombra"}},
        {"View_amontillado_P20_fortunato", {"spine_amontillado_p20_fortunato"}},
        {"View_amontillado_P21_montresor", {"spine_amontillado_p21_ultimo_ladrillo"}},
        {"View_amontillado_P23_montresor", {"spine_amontillado_p23_final"}},
        {"View_amontillado_P24_rat", {"spine_amontillado_p24_rata*"}},
        {"View_valdemar_P2_valdemar", {"spine_valdemar_p2_periodico"}},
        {"View_valdemar_P7_docs", {"spine_valdemar_p7_doctor*"}},
        {"View_valdemar_P8_lung", {"spine_valdemar_p8_pulmones"}},
        {"View_valdemar_P10_background", {"spine_valdemar_p10_fondo"}},
        {"View_valdemar_P10_circle", {"spine_valdemar_p10_circulo"}},
        {"View_valdemar_P10_frame", {"spine_valdemar_p10_bordeoscuro"}},
        {"View_valdemar_P10_valdemar", {"spine_valdemar_p10_doctor"}},
        {"View_valdemar_P11_spiral", {"spine_valdemar_p11_espiral"}},
        {"View_valdemar_P15_doctor", {"spine_valdemar_p15_doctor"}},
        {"View_valdemar_P15_images", {"spine_valdemar_p15_*"}},
        {"View_valdemar_P18_zombie", {"spine_valdemar_p18_zombi"}},
        {"View_valdemar_P20_room", {"spine_valdemar_p20_rayo"}},
        {"View_valdemar_P23_eye", {"spine_valdemar_p23_ojo"}},
        {"View_valdemar_P24_eyes", {"spine_valdemar_p24_ojos"}},
        {"View_valdemar_P24_mouth", {"spine_valdemar_p24_lengua"}},
        {"View_valdemar_P25_scene", {"spine_valdemar_p25_visceras"}},
        {"View_valdemar_P26_bg", {"spine_valdemar_p26_fondo", "spine_valdemar_p26_brillos"}},
        {"View_valdemar_P26_doctor", {"spine_valdemar_p26_doctor*"}},
        {"View_valdemar_P26_mocus", {"spine_valdemar_p26_moco*"}},
        {"View_valdemar_P26_pomp", {"spine_valdemar_p26_pompa*"}},
        {"View_valdemar_P26_skeleton", {"spine_valdemar_p26_esqueleto"}},
        {"View_valdemar_P27_cat", {"spine_valdemar_p27_cat"}},
    };
    return all;
}

// An empty object handed to the atlas as the texture of a page. The bounds come from the
// skeleton's geometry, so no picture has to be loaded.
class PageTexture : public stage::Ref {};

// The setup pose's bounds of a skeleton of the book, relative to its root.
bool skeletonBounds(const std::string& name, stage::Rect& bounds) {
    std::vector<std::string> parts;
    std::stringstream words(name);
    for (std::string part; std::getline(words, part, '_');)
        parts.push_back(part);
    // The second and third words of the name are its folders: spine_alone_p2_madre lies in
    // Spines/alone/p2. Fewer than four words cannot name a skeleton. That also catches
    // "spine_dorado_p4_*" with an empty custom property, as getline gives no word after the last
    // underscore.
    if (parts.size() < 4) return false;
    const std::string base = BOOK + "/Spines/" + parts[1] + "/" + parts[2] + "/" + name;
    skeleton::Atlas::TextureLoader loader = [](const std::string&, skeleton::AtlasPage&) {
        stage::RefPtr<stage::Ref> texture(new PageTexture());
        // The RefPtr holds a reference of its own, so this gives up the one that came with new and
        // leaves the pointer as the owner. Done before the RefPtr took hold, it would destroy the
        // object.
        texture->release();
        return texture;
    };
    stage::RefPtr<skeleton::Atlas> atlas = skeleton::Atlas::createFromFile(base + ".atlas", loader);
    if (!atlas) return false;
    skeleton::SkeletonJson json(atlas.get());
    stage::RefPtr<skeleton::SkeletonData> data = json.readSkeletonDataFile(base + ".json");
    if (!data) return false;
    // As with the texture, drops the creator's reference once the RefPtr holds one. It comes after
    // the null check, since a file that cannot be read gives no data.
    data->release();
    skeleton::Skeleton pose(data.get());
    // The order counts: the pose sets the bones' local values, the update turns them into world
    // positions, and the bounds are taken from those.
    pose.setToSetupPose();
    pose.updateWorldTransform();
    return pose.getBounds(bounds);
}

// An offset and one scale for both axes. The default values change nothing, which makes a fresh
// Transform the right parent for a scene's root.
struct Transform {
    float x = 0, y = 0, scale = 1; // node space to scene space, without rotation
    stage::Vec2 apply(float px, float py) const { return {x + px * scale, y + py * scale}; }
};

// Reads a field that may be a single number or an array. A single number serves for whichever
// index is asked; from "position": [10, 20] index 1 gives 20. A missing field, a short array or
// another type gives the fallback. The elements of an array must be numbers, as they are read
// unchecked.
float number(const rapidjson::Value& node, const char* field, int index, float fallback) {
    auto m = node.FindMember(field);
    if (m == node.MemberEnd()) return fallback;
    if (m->value.IsNumber()) return m->value.GetFloat();
    if (m->value.IsArray() && m->value.Size() > static_cast<unsigned>(index))
        return m->value[index].GetFloat();
    return fallback;
}

// Problems are gathered during the walk and reported at its end, so one bad view does not hide the
// rest.
struct Problem {
    std::string where;
    std::string what;
};

// Checks one node and then its children, depth first. The parent's transform leads from the node's
// position to the scene, problems and views collect the results of the whole walk, and path grows
// by a name at each level to tell where a problem lies.
void checkNode(const rapidjson::Value& node, const Transform& parent, const std::string& path,
               const stage::Rect& visible, std::vector<Problem>& problems, int& views) {
    const float px = number(node, "position", 0, 0), py = number(node, "position", 1, 0);
    // The first component alone is read and then used for both axes, which fits the single scale
    // of Transform.
    const float sx = number(node, "scale", 0, 1);
    const float w = number(node, "size", 0, 0), h = number(node, "size", 1, 0);
    const float ax = number(node, "anchor", 0, 0), ay = number(node, "anchor", 1, 0);
    // The node's own origin in the scene, and the origin its children count from.
    const stage::Vec2 origin = parent.apply(px, py);
    // The position places the anchor point, while children count from the lower left corner, so
    // the scaled anchor offset is taken off. Directly under the root's parent, a node at (100,
    // 200) of size 200 x 100, anchor (0.5, 0.5) and scale 0.5 gets x = 100 - 0.5 * 200 * 0.5 = 50
    // and y = 200 - 0.5 * 100 * 0.5 = 175. Its child at (10, 0) then lands at (55, 175).
    Transform own{origin.x - ax * w * sx * parent.scale, origin.y - ay * h * sx * parent.scale,
                  sx * parent.scale};
    const std::string name = node.HasMember("name") ? node["name"].GetString() : "";
    const std::string cls = node.HasMember("class") ? node["class"].GetString() : "";
    const std::string here = path + "/" + name;
    // Searching backwards from position 0 can match just at the start, which makes this a test for
    // the prefix.
    if (cls.rfind("View_", 0) == 0) {
        // Counted before the lookup, so a class the map lacks still counts as a view.
        ++views;
        auto it = skeletonsOfViews().find(cls);
        if (it == skeletonsOfViews().end()) {
            problems.push_back({here, "a view class this test does not know: " + cls});
        } else {
            const std::string custom = node.HasMember("custom") ? node["custom"].GetString() : "";
            // Taken by value, because the star is replaced in the copy while the shared map has to
            // keep its pattern.
            for (std::string skeleton : it->second) {
                const auto star = skeleton.find('*');
                if (star != std::string::npos) skeleton.replace(star, 1, custom);
                stage::Rect bounds;
                if (!skeletonBounds(skeleton, bounds)) {
                    problems.push_back({here, "cannot measure " + skeleton});
                    // The bounds were not filled in, so there is nothing to compare; the view's
                    // other skeletons are still measured.
                    continue;
                }
                // The skeleton's root stands at the view's origin, scaled with the view.
                const stage::Vec2 lo = own.apply(bounds.getMinX(), bounds.getMinY());
                const stage::Vec2 hi = own.apply(bounds.getMaxX(), bounds.getMaxY());
                // One unit of tolerance in scene space against rounding: on the tablet a right
                // edge at 1536.8 passes and one at 1537.5 does not.
                const float slack = 1;
                if (lo.x < visible.getMinX() - slack || lo.y < visible.getMinY() - slack ||
                    hi.x > visible.getMaxX() + slack || hi.y > visible.getMaxY() + slack) {
                    std::ostringstream what;
                    what << skeleton << " spans (" << lo.x << ", " << lo.y << ") to (" << hi.x << ", " << hi.y
                         << ")";
                    problems.push_back({here, what.str()});
                }
            }
        }
    }
    // Views are searched for children as well, so a view nested in another is measured with the
    // transforms of both.
    auto children = node.FindMember("children");
    if (children != node.MemberEnd() && children->value.IsArray())
        for (const auto& child : children->value.GetArray())
            checkNode(child, own, here, visible, problems, views);
}
} // namespace

TEST(BookViews, EverySkeletonOfEveryViewStandsInsideTheVisibleArea) {
    // The keys serve twice, as the device's folder under ORV/escenas and as the choice of its
    // visible area.
    const std::map<std::string, stage::Rect> visible{{"ipad", stage::Rect(0, 0, 1536, 2048)},
                                                     {"iphone", stage::Rect(0, 0, 640, 1136)}};
    int views = 0;
    std::vector<Problem> problems;
    for (const auto& [device, area] : visible) {
        for (const auto& entry : fs::recursive_directory_iterator(BOOK + "/ORV/escenas/" + device)) {
            // The scene files hold JSON text despite their extension, so they are parsed directly
            // here without the scene loader.
            if (entry.path().extension() != ".csb") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            rapidjson::Document doc;
            doc.Parse(text.str().c_str());
            // Stops the test, because the lookup of the root below needs a parsed object.
            ASSERT_FALSE(doc.HasParseError()) << entry.path();
            checkNode(doc["root"], Transform{}, entry.path().filename().string(), area, problems, views);
        }
    }
    // Keeps the test from passing on nothing: if the files or the class prefix changed and no view
    // was found, the list of problems would be empty too.
    EXPECT_GT(views, 100);
    for (const Problem& p : problems)
        ADD_FAILURE() << p.where << ": " << p.what;
}
