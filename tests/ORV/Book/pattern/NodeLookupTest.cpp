// The checked lookup every page and view class finds its nodes with.

#include "Pages/ORVNodeLookup.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/nodes/Sprite.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using stage::Node;

// Builds a small tree by hand, root over background over camafeo, and checks both what a lookup
// returns and what it writes to the harness log. The log has to be cleared before each group of
// failures, because the comparisons below match its whole content.
TEST(NodeLookup, FindsByPathAndLogsEachProblemOnce) {
    stage::testing::Harness h;
    Node* root = Node::create();
    Node* background = Node::create();
    background->setName("background");
    Node* cameo = Node::create();
    cameo->setName("camafeo");
    background->addChild(cameo);
    root->addChild(background);

    ORVNodeLookup lookup(orvClassName<ORVNodeLookup>());
    EXPECT_EQ(lookup.owner(), "ORVNodeLookup");
    EXPECT_EQ(lookup.find(root, "background/camafeo"), cameo);
    EXPECT_EQ(lookup.find<Node>(root, "background"), background);
    EXPECT_TRUE(h.logs().lines().empty());

    struct Case {
        std::string path;
        bool asSprite;
        std::string line;
    };
    // The rows fail at different steps: the last segment is missing, the first is missing although
    // a camafeo exists elsewhere, and the node is there but is not a Sprite. The class is named in
    // the line only for the last kind.
    const Case cases[] = {
        {"background/missing", false, "ORVNodeLookup: no node 'background/missing'"},
        {"nothing/camafeo", false, "ORVNodeLookup: no node 'nothing/camafeo'"},
        {"background/camafeo", true, "ORVNodeLookup: no node 'background/camafeo' of class Sprite"},
    };
    for (const Case& c : cases) {
        h.logs().clear();
        // Asked every frame, told once.
        for (int frame = 0; frame < 3; ++frame) {
            if (c.asSprite)
                EXPECT_EQ(lookup.find<stage::Sprite>(root, c.path), nullptr);
            else
                EXPECT_EQ(lookup.find(root, c.path), nullptr);
        }
        EXPECT_EQ(h.logs().lines(), std::vector<std::string>{c.line}) << c.path;
    }
    h.logs().clear();
    // A null root gives null and one log line, worded by what was asked for: node, bone or slot.
    EXPECT_EQ(lookup.find(nullptr, "pageHolder"), nullptr);
    EXPECT_EQ(lookup.bone(nullptr, "body"), nullptr);
    EXPECT_EQ(lookup.slot(nullptr, "flash"), nullptr);
    EXPECT_EQ(h.logs().lines(),
              (std::vector<std::string>{"ORVNodeLookup: no node 'pageHolder'",
                                        "ORVNodeLookup: no bone 'body'", "ORVNodeLookup: no slot 'flash'"}));
    // A new visit (a new lookup) tells again.
    ORVNodeLookup again("page");
    // The first lookup has already reported this path, so a line here shows that the memory of
    // told problems belongs to each lookup object.
    again.find(root, "background/missing");
    EXPECT_TRUE(h.logs().contains("page: no node 'background/missing'"));
}
