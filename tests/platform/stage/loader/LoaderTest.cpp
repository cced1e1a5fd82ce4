/*
 * Builds node trees from fixture scene files through SceneLoader and checks their structure,
 * properties, updates and log messages. The test page records itself in a shared pointer when it
 * is initialised, and each test view then writes into a shared journal what that page looked like
 * at that moment, which turns the order of construction into comparable text. The page also
 * registers the reader for the views, so its children can be built only if the page comes first.
 */
#include "LoaderFixture.h"

#include "stage/loader/ClassReader.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/ui/Button.h"

#include <vector>

using namespace stage;

namespace {

std::vector<std::string> journal;
// Does not own the page. It is set by the page's init and reset before each test, so a view never
// sees the page of an earlier test.
Node* currentPage = nullptr;

class TestView : public Node {
public:
    static TestView* create() { return createRef<TestView>(); }
    // Runs while the view is being created, before it is attached, so the child count it records
    // leaves the view itself out.
    bool init() override {
        if (!Node::init()) return false;
        // The page was made and given its properties before any of its children.
        journal.push_back("view init; page " + (currentPage ? currentPage->getName() : std::string("?")) +
                          " " + NodeCustomProperty::getCustomProperty(currentPage) + " with " +
                          std::to_string(currentPage ? currentPage->getChildrenCount() : 0) + " children");
        return true;
    }
    void update(float) override { ++updates; }
    int updates = 0;
};

class TestPage : public Node {
public:
    static TestPage* create() { return createRef<TestPage>(); }
    bool init() override {
        if (!Node::init()) return false;
        // Set before init returns, so views created afterwards find their page here.
        currentPage = this;
        journal.push_back("page init");
        // A page registers the readers of its own views in its set-up; doing it twice is harmless.
        SceneLoader::registerReader("TestViewReader", &ClassReader<TestView>::getInstance);
        SceneLoader::registerReader("TestViewReader", &ClassReader<TestView>::getInstance);
        return true;
    }
    void update(float) override { ++updates; }
    int updates = 0;
};

// Its init always fails, which stands for a node whose creation goes wrong after its reader was
// found.
class FailingView : public Node {
public:
    static FailingView* create() { return createRef<FailingView>(); }
    bool init() override { return false; }
};

} // namespace

class Loader : public LoaderFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the harness and points FileUtils at the
        // fixture folder.
        LoaderFixture::SetUp();
        journal.clear();
        currentPage = nullptr;
        SceneLoader::registerReader("TestPageReader", &ClassReader<TestPage>::getInstance);
    }
};

TEST_F(Loader, PageIsBuiltBeforeItsChildrenWhoseReadersItRegisters) {
    Node* root = SceneLoader::createNode("page.csb");
    ASSERT_NE(root, nullptr);
    auto* page = dynamic_cast<TestPage*>(root);
    ASSERT_NE(page, nullptr);
    // The first view sees no siblings and the last sees two, "first" and "plain": children are
    // attached one at a time as they are built. Both already see the page's custom property
    // "physics".
    EXPECT_EQ(journal, (std::vector<std::string>{"page init", "view init; page page physics with 0 children",
                                                 "view init; page page physics with 2 children"}));
    // Children in file order; the unregistered class is left out with its subtree, nothing else.
    std::vector<std::string> names;
    for (Node* child : page->getChildren())
        names.push_back(child->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "plain", "last"}));
    EXPECT_EQ(page->getChildByName("last")->getChildByName("grandchild")->getParent(),
              page->getChildByName("last"));
    EXPECT_NE(dynamic_cast<TestView*>(page->getChildByName("first")), nullptr);
    EXPECT_TRUE(harness->logs().contains("no reader for class \"NeverRegistered\""));
    EXPECT_EQ(NodeCustomProperty::getCustomProperty(page), "physics");
    EXPECT_EQ(NodeCustomProperty::getCustomProperty(page->getChildByName("first")), "skin_a");
    EXPECT_EQ(NodeCustomProperty::getCustomProperty(page->getChildByName("plain")), "");
    // A null node is accepted and gives an empty property, which the test view relies on when
    // there is no current page.
    EXPECT_EQ(NodeCustomProperty::getCustomProperty(nullptr), "");
    EXPECT_EQ(page->getContentSize(), Size(1536, 2048));
}

TEST_F(Loader, DefaultPropertyStepAppliesEveryNodeField) {
    Node* root = SceneLoader::createNode("page.csb");
    ASSERT_NE(root, nullptr);
    Node* plain = root->getChildByName("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTag(), 7);
    EXPECT_EQ(plain->getLocalZOrder(), -2);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Scale and skew have different values on each axis, so an exchange of X and Y would be
    // noticed.
    EXPECT_EQ(plain->getScaleX(), 2.0f);
    EXPECT_EQ(plain->getScaleY(), 3.0f);
    EXPECT_EQ(plain->getRotation(), 45.0f);
    EXPECT_EQ(plain->getSkewX(), 5.0f);
    EXPECT_EQ(plain->getSkewY(), 6.0f);
    EXPECT_EQ(plain->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(plain->getOpacity(), 128);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_TRUE(plain->isCascadeOpacityEnabled());
    EXPECT_TRUE(plain->isCascadeColorEnabled());
    Node* first = root->getChildByName("first");
    EXPECT_EQ(first->getPosition(), Vec2(100, 200));
    EXPECT_EQ(first->getActionTag(), 1);
}

TEST_F(Loader, EveryBuiltNodeUpdatesUntilItsSubtreeIsRemovedWithCleanup) {
    Node* root = SceneLoader::createNode("page.csb");
    ASSERT_NE(root, nullptr);
    // One node from each depth: the root, a child and a grandchild.
    for (Node* n :
         {root, root->getChildByName("plain"), root->getChildByName("last")->getChildByName("grandchild")})
        EXPECT_TRUE(n->isUpdateScheduled()) << n->getName();
    Scene* scene = Scene::create();
    scene->addChild(root);
    harness->runScene(scene);
    harness->step(3);
    auto* page = static_cast<TestPage*>(root);
    auto* last = static_cast<TestView*>(root->getChildByName("last"));
    EXPECT_GE(page->updates, 3);
    EXPECT_GE(last->updates, 3);

    const int before = last->updates;
    // Removal drops the parent's reference, so the test holds its own until the node has been
    // added again.
    last->retain();
    last->removeFromParentAndCleanup(true);
    // Cleanup reaches the whole subtree, not just the node that was removed.
    EXPECT_FALSE(last->getChildByName("grandchild")->isUpdateScheduled());
    root->addChild(last);
    last->release();
    harness->step(3);
    // Adding the node back does not schedule it again: its count stays put while the page's goes
    // on rising.
    EXPECT_EQ(last->updates, before);
    EXPECT_GE(page->updates, 6);
}

TEST_F(Loader, RootWithoutReaderGivesNoScene) {
    EXPECT_EQ(SceneLoader::createNode("unregistered_root.csb"), nullptr);
    EXPECT_TRUE(harness->logs().contains("no reader for class \"NeverRegisteredPage\""));
}

TEST_F(Loader, FailedCreateDropsThatSubtreeOnly) {
    SceneLoader::registerReader("FailingViewReader", &ClassReader<FailingView>::getInstance);
    Node* root = SceneLoader::createNode("failing_create.csb");
    ASSERT_NE(root, nullptr);
    // The node that failed is gone, but the sibling after it was still built and attached.
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(root->getChildren()[0]->getName(), "after");
}

TEST_F(Loader, ReaderRegistryKeepsOneInstancePerClass) {
    // The registry is given the function getInstance, not a reader object, so both ways of asking
    // lead to the same instance.
    EXPECT_EQ(ClassReader<TestView>::getInstance(), ClassReader<TestView>::getInstance());
    SceneLoader::registerReader("TestViewReader", &ClassReader<TestView>::getInstance);
    EXPECT_EQ(SceneLoader::getReader("TestViewReader"), ClassReader<TestView>::getInstance());
    EXPECT_FALSE(harness->logs().contains("registered again"));
    // After a purge the factory makes a fresh reader that still builds the class.
    ClassReader<TestView>::purge();
    EXPECT_NE(SceneLoader::getReader("TestViewReader"), nullptr);
    EXPECT_EQ(SceneLoader::getReader("NoSuchReader"), nullptr);
    EXPECT_TRUE(SceneLoader::isReaderRegistered("SpriteReader") ||
                SceneLoader::isReaderRegistered("NodeReader"));
}

TEST_F(Loader, ProjectNodeNestsAnotherFileAndRefusesCycles) {
    Node* root = SceneLoader::createNode("project.csb");
    ASSERT_NE(root, nullptr);
    Node* placed = root->getChildByName("placed");
    ASSERT_NE(placed, nullptr);
    // The position is found on the node that carries the included file's content, together with
    // the custom property and both children checked below.
    EXPECT_EQ(placed->getPosition(), Vec2(50, 60));
    EXPECT_NE(placed->getChildByName("inner"), nullptr);
    EXPECT_NE(placed->getChildByName("extra"), nullptr);
    EXPECT_EQ(NodeCustomProperty::getCustomProperty(placed), "nested");
    // The file that includes itself is built once; its inner inclusion is refused.
    ASSERT_NE(root->getChildByName("loop"), nullptr);
    EXPECT_EQ(root->getChildByName("loop")->getChildByName("again"), nullptr);
    // An included file that cannot be found leaves out its own node and does not stop the rest of
    // the scene from being built.
    EXPECT_EQ(root->getChildByName("absent"), nullptr);
    EXPECT_TRUE(harness->logs().contains("the file includes itself"));
    EXPECT_TRUE(harness->logs().contains("\"missing.csb\": offset 0: file not found"));
}

TEST_F(Loader, SpritesShowTheirPicturesAndKeepTheirNodeWhenThePictureIsMissing) {
    Node* root = SceneLoader::createNode("sprites.csb");
    ASSERT_NE(root, nullptr);
    auto* red = root->getChildByName<Sprite>("red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getContentSize(), Size(4, 2));
    EXPECT_EQ(red->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(red->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_TRUE(red->isFlippedX());
    EXPECT_NE(red->getChildByName("onTop"), nullptr);
    auto* lost = root->getChildByName<Sprite>("lost");
    // The sprite stays without its picture so that the children placed under it are not lost.
    ASSERT_NE(lost, nullptr);
    EXPECT_NE(lost->getChildByName("stillHere"), nullptr);
    EXPECT_TRUE(harness->logs().contains("picture \"pictures/absent.png\" cannot be shown"));
    auto* button = root->getChildByName<Button>("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(8, 6));
    // A button's pictures fade and tint with it.
    button->setOpacity(100);
    // The pictures are protected children, kept apart from the ordinary ones, so the opacity set
    // on the button has to reach them by cascading.
    for (Node* picture : button->getProtectedChildren())
        EXPECT_EQ(picture->getDisplayedOpacity(), 100);
    EXPECT_EQ(root->getChildByName("image")->getContentSize(), Size(8, 6));
    auto* fog = root->getChildByName<ParticleSystem>("fog");
    ASSERT_NE(fog, nullptr); // kept, empty, so a page can still tune it
    EXPECT_EQ(fog->getPosition(), Vec2(5, 5));
    EXPECT_TRUE(harness->logs().contains("particle file \"absent.plist\" cannot be read"));

    // The picture track swaps the sprite's picture at its key.
    Scene* scene = Scene::create();
    scene->addChild(root);
    harness->runScene(scene);
    Timeline* t = SceneLoader::createTimeline("sprites.csb");
    // The timeline is attached to the root first and started afterwards; the track then acts on
    // the sprite inside that tree.
    root->runAction(t);
    t->play("animation", false);
    harness->step(2);
    // After two steps the key has not been reached and the first picture, 4 by 2, still shows.
    // Five steps later it has been passed, and the size becomes that of the second picture, 8 by
    // 6.
    EXPECT_EQ(red->getContentSize(), Size(4, 2));
    harness->step(5);
    EXPECT_EQ(red->getContentSize(), Size(8, 6));
}
