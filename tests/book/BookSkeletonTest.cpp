// Every skeleton the views load reads through the skeleton runtime with the animations, skins, bones,
// events and bounding boxes the views ask for.

#include "BookReader.h"

#include "skeleton/Atlas.h"
#include "skeleton/Attachment.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/Skin.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

using namespace booktest;

namespace {

// An empty reference-counted object that takes the place of a texture, so an atlas can be read
// without decoding or uploading a picture.
class PageTexture : public stage::Ref {};

// One row of the table: a skeleton and the names it must contain. The later lists default to
// empty, so a row can stop after the last one it needs, and an empty list means that nothing of
// that kind is checked.
struct Expected {
    const char* name;
    std::vector<const char*> animations;
    std::vector<const char*> skins = {};
    std::vector<const char*> bones = {};
    std::vector<const char*> events = {};
    std::vector<const char*> boxes = {}; // bounding-box attachments of the default skin
};

// The table is built at the first call and shared by reference afterwards. Rows are filled by
// position as name, animations, skins, bones, events and boxes, so a row that needs only boxes
// must still write {} for the three lists before them.
const std::vector<Expected>& skeletons() {
    static const std::vector<Expected> all{
        {"spine_alone_p2_madre", {"inicio", "cementerio"}},
        {"spine_alone_p2_bruma", {"inicio", "cementerio"}},
        {"spine_alone_p2_humo", {"inicio", "cementerio"}},
        {"spine_alone_p2_tumba", {"inicio", "cementerio"}},
        {"spine_alone_p2_wend", {"inicio", "cementerio", "reposo"}},
        {"spine_alone_p4_tormenta", {"reposo", "susto", "trueno"}},
        {"spine_alone_p5_nen", {"reposo"}},
        {"spine_alone_p5_capa", {"reposo"}, {}, {}, {}, {"box"}},
        {"spine_alone_p5_nube", {"inicio", "aparece"}, {}, {}, {}, {"box"}},
        {"spine_dorado_p2_caballero", {"cabalgando"}, {"dia", "noche"}},
        {"spine_dorado_p4_dementor", {"inicio", "aparicion", "reposo", "colgajos"}},
        {"spine_dorado_p4_espectro", {"inicio", "aparicion", "reposo"}},
        {"spine_dorado_p5_nubes", {"desplazamiento"}},
        {"spine_dorado_p5_cuervo",
         {"aterrizaje", "reposo", "despegue", "vuelo"},
         {},
         {},
         {"graznido"},
         {"box"}},
        {"spine_dorado_p5_cabeza", {"viento"}, {}, {}, {}, {"box"}},
        {"spine_dorado_p5_caballero_capa", {"capa"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p4_vino", {"reposo"}},
        {"spine_amontillado_p4_fortunato", {"reposo"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p5_fortunato", {"reposo", "tap"}, {}, {"ref"}, {}, {"box"}},
        {"spine_amontillado_p5_montresor", {"reposo", "tap"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p9_fortunato", {"reposo", "tos"}, {}, {"ref"}, {}, {"box"}},
        {"spine_amontillado_p11_serpiente", {"animation"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p15_fortunato", {"caminar", "reposo"}, {}, {"ref"}, {}, {"box"}},
        {"spine_amontillado_p15_montresor", {"caminar", "reposo"}, {}, {"ref"}, {}, {"box"}},
        {"spine_amontillado_p18_sombra", {"reposo", "tap"}},
        {"spine_amontillado_p18_encadenado", {"reposo", "tap"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p20_fortunato", {"entrada", "reposo", "reposolento"}},
        {"spine_amontillado_p21_ultimo_ladrillo", {"montresor", "fortunato", "tap"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p23_final", {"reposo"}, {}, {}, {}, {"box"}},
        {"spine_amontillado_p24_rata1",
         {"reposo", "tap", "luz", "transicion", "oscuro"},
         {},
         {},
         {},
         {"box"}},
        {"spine_amontillado_p24_rata2",
         {"reposo", "tap", "luz", "transicion", "oscuro"},
         {},
         {},
         {},
         {"box"}},
        {"spine_valdemar_p2_periodico", {"reposo"}, {}, {"ojos"}, {}, {"box"}},
        {"spine_valdemar_p7_doctor1", {"reposo"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p7_doctor2", {"reposo"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p8_pulmones", {"animation"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p10_fondo", {"reposo"}},
        {"spine_valdemar_p10_bordeoscuro", {"reposo"}},
        {"spine_valdemar_p10_circulo", {"reposo"}},
        {"spine_valdemar_p10_doctor", {"reposo"}},
        {"spine_valdemar_p11_espiral", {"animation"}},
        {"spine_valdemar_p15_doctor", {"inicio", "reposo", "tap"}},
        {"spine_valdemar_p15_boca", {"inicio", "tap"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p15_ojo", {"inicio", "tap"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p18_zombi", {"reposo", "tap", "transformacion"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p20_rayo", {"reposo", "lengua", "rayo"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p23_ojo", {"inicio", "tap", "reposo"}},
        {"spine_valdemar_p24_ojos", {"animation"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p24_lengua", {"animation"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p25_visceras", {"inicio", "reposo", "tap"}, {}, {}, {}, {"box"}},
        {"spine_valdemar_p26_fondo", {"reposo"}},
        {"spine_valdemar_p26_brillos", {"reposo"}},
        {"spine_valdemar_p26_doctor1", {"animation"}},
        {"spine_valdemar_p26_moco1", {"reposo"}},
        {"spine_valdemar_p26_moco2", {"reposo"}},
        {"spine_valdemar_p26_pompa1", {"reposo"}},
        {"spine_valdemar_p26_pompa2", {"reposo"}},
        {"spine_valdemar_p26_esqueleto",
         {"reposo", "ojo", "mandibula", "craneo"},
         {},
         {},
         {},
         {"hit_ojo", "hit_mandibula", "craneo"}},
        {"spine_valdemar_p27_cat", {"reposo"}, {"gato", "sombra"}, {}, {}, {"box"}},
    };
    return all;
}

// Spines/{chapter}/p{page}/ from the name, as the views' loader derives it.
std::string folderOf(const std::string& name) {
    // Takes the text between the first three underscores. In "spine_alone_p2_madre" they are at 5,
    // 11 and 14, so the parts are "alone" and "p2" and the folder is Spines/alone/p2/. Underscores
    // after the third don't matter, as in "spine_dorado_p5_caballero_capa".
    const size_t a = name.find('_'), b = name.find('_', a + 1), c = name.find('_', b + 1);
    return "Spines/" + name.substr(a + 1, b - a - 1) + "/" + name.substr(b + 1, c - b - 1) + "/";
}

} // namespace

// For each row, loads the atlas, then the skeleton JSON that refers to it, and looks up every
// listed name. A missing name is reported and the loop goes on, but a failed load or a missing
// attachment ends the whole test, as the following lines would use a null pointer.
TEST(BookSkeletons, EveryViewFindsWhatItAsksFor) {
    // Guards against rows being lost by accident: adding or removing a skeleton means changing
    // this number too.
    ASSERT_EQ(skeletons().size(), 58u);
    // One name serves for both the slot and the attachment in the lookup below.
    const std::string dataRegion = "body";
    for (const Expected& e : skeletons()) {
        SCOPED_TRACE(e.name);
        const std::string base = folderOf(e.name) + e.name;
        int pages = 0;
        // The atlas calls this for a page's image while it loads. It captures by reference, so the
        // count in pages is up to date once createFromFile returns.
        skeleton::Atlas::TextureLoader loader = [&](const std::string& image, skeleton::AtlasPage& page) {
            int w = 0, h = 0, n = 0;
            // stbi_info reads only the picture's header. If it fails, w and h stay 0, so the size
            // checks below normally fail as well.
            EXPECT_TRUE(stbi_info(image.c_str(), &w, &h, &n)) << image;
            // The picture must have the size written in the atlas, because region positions are
            // given in pixels of that size; a rescaled picture would shift every region.
            EXPECT_EQ(w, page.width);
            EXPECT_EQ(h, page.height);
            ++pages;
            stage::RefPtr<stage::Ref> texture(new PageTexture());
            // RefPtr holds a reference of its own, so the one that came with new is given back
            // here. Without this the texture would never be freed.
            texture->release();
            return texture;
        };
        // The atlas is declared before the reader and the data, so it is destroyed after them. The
        // reader gets only a raw pointer to it, so this order should stay.
        stage::RefPtr<skeleton::Atlas> atlas = skeleton::Atlas::createFromFile(path(base + ".atlas"), loader);
        ASSERT_TRUE(atlas);
        // Each skeleton is expected to keep all its regions in a single picture. This also proves
        // that the loader ran.
        EXPECT_EQ(pages, 1);
        skeleton::SkeletonJson json(atlas.get());
        stage::RefPtr<skeleton::SkeletonData> data = json.readSkeletonDataFile(path(base + ".json"));
        ASSERT_TRUE(data) << json.getError();
        data->release(); // the reader hands over one reference
        for (const char* a : e.animations)
            EXPECT_NE(data->findAnimation(a), nullptr) << a;
        for (const char* s : e.skins)
            EXPECT_NE(data->findSkin(s), nullptr) << s;
        for (const char* b : e.bones)
            EXPECT_NE(data->findBone(b), nullptr) << b;
        for (const char* ev : e.events)
            EXPECT_NE(data->findEvent(ev), nullptr) << ev;
        // Something to draw and to measure: the body region in the default skin.
        skeleton::Skin* skin = data->findSkin("default");
        // The body and the boxes are both looked up in this skin, so nothing below can run without
        // it.
        ASSERT_NE(skin, nullptr);
        // An attachment is found by slot index and name together, so the slot name is turned into
        // its index first.
        skeleton::Attachment* body = skin->getAttachment(data->findSlotIndex(dataRegion), dataRegion);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getType(), skeleton::AttachmentType::Region);
        // A box may sit in the shared slot "hit" or in a slot with its own name. For "hit_ojo" the
        // slots tried are "hit" and then "hit_ojo", and in both the attachment must be called
        // "hit_ojo". The first match wins.
        for (const char* box : e.boxes) {
            skeleton::Attachment* hit = nullptr;
            for (const char* slot : {"hit", box}) {
                const int index = data->findSlotIndex(slot);
                // A negative index means that the skeleton has no such slot, which is allowed for
                // one of the two candidates. The !hit test keeps a match from "hit" from being
                // replaced by the second try.
                if (index >= 0 && !hit) hit = skin->getAttachment(index, box);
            }
            ASSERT_NE(hit, nullptr) << box;
            // Finding the name is not enough: a picture region with the same name would be found
            // as well but has no polygon to test touches against.
            EXPECT_EQ(hit->getType(), skeleton::AttachmentType::BoundingBox) << box;
        }
    }
}
