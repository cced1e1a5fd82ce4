// A widget that keeps its content in an inner container forwards every child operation to it, and
// the engine's own walks over children (clone, layout pass, scene files) follow the forwarding.

#include "stage/loader/LayoutComponent.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"
#include "stage/ui/Layout.h"
#include "stage/ui/ObjectFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace stage;

namespace {
// The child calls overridden here go to inner, while inner itself hangs on the box as a protected
// child. The pointer is null until init reaches its create call, so none of these overrides may
// run before that, not even from Layout::init.
class Boxed : public Layout {
public:
    static Boxed* create() { return createRef<Boxed>(); }
    bool init() override {
        if (!Layout::init()) return false;
        inner = Layout::create();
        inner->setContentSize(Size(200, 100));
        // Plain addChild would not do here: it is overridden to forward, so it would ask inner to
        // add itself as its own child.
        addProtectedChild(inner, 1, 1);
        return true;
    }
    using Layout::getChildByName;
    void addChild(Node* child) override { inner->addChild(child); }
    void addChild(Node* child, int z) override { inner->addChild(child, z); }
    void addChild(Node* child, int z, int tag) override { inner->addChild(child, z, tag); }
    void addChild(Node* child, int z, const std::string& name) override { inner->addChild(child, z, name); }
    Node* getChildByTag(int tag) const override { return inner->getChildByTag(tag); }
    Node* getChildByName(const std::string& name) const override { return inner->getChildByName(name); }
    const std::vector<Node*>& getChildren() const override { return inner->getChildren(); }
    std::size_t getChildrenCount() const override { return inner->getChildrenCount(); }
    void removeChild(Node* child, bool cleanup) override { inner->removeChild(child, cleanup); }

    Layout* inner = nullptr;

protected:
    // Cloning gets its blank object here; without this override the copy would not be a Boxed with
    // an inner of its own, which the test's cast needs.
    Widget* createCloneInstance() override { return Boxed::create(); }
};
} // namespace

TEST(ChildForwarding, LookupsRemovalsCloningAndTheLayoutPassReachTheInnerContainer) {
    stage::testing::Harness harness;
    Boxed* box = Boxed::create();
    Widget* item = Widget::create();
    item->setName("item");
    item->setTag(7);
    box->addChild(item);
    ASSERT_EQ(item->getParent(), box->inner);
    EXPECT_EQ(box->getChildByName("item"), item);
    // The typed lookup is a base overload that the override would otherwise hide by name, so this
    // line compiles only thanks to the using-declaration in Boxed.
    EXPECT_EQ(box->getChildByName<Widget>("item"), item);
    EXPECT_EQ(box->getChildByTag(7), item);
    EXPECT_EQ(box->getChildrenCount(), 1u);
    ASSERT_EQ(box->getChildren().size(), 1u);

    // Cloning copies the forwarded children into the clone's own inner container.
    auto* copy = dynamic_cast<Boxed*>(box->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getChildByName("item"), nullptr);
    EXPECT_EQ(copy->getChildByName("item")->getParent(), copy->inner);
    EXPECT_EQ(copy->inner->getChildrenCount(), 1u);

    // The layout pass places a child against the inner container it lives in.
    LayoutComponent* rules = LayoutComponent::create();
    rules->setPercentPosition(Vec2(0.5f, 0.5f));
    item->addComponent(rules);
    LayoutComponent::applyLayout(box);
    // Half of inner's 200 x 100 gives (100, 50); the box itself was never given a size here.
    EXPECT_EQ(item->getPosition(), Vec2(100, 50));

    // Boxed does not override removal by name, so the inherited version has to work through the
    // forwarded calls.
    box->removeChildByName("item");
    EXPECT_EQ(box->getChildrenCount(), 0u);
    EXPECT_EQ(item->getParent(), nullptr);
}

TEST(ChildForwarding, SceneFileChildrenOfAForwardingWidgetLandInItsInnerContainer) {
    stage::testing::Harness harness;
    // The name must match the "class" field in the file below and be registered before the load.
    ObjectFactory::getInstance()->registerType("Boxed", [] { return static_cast<Ref*>(Boxed::create()); });
    const std::string file = harness.resourceRoot() + "boxed.csb";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the loader opens it.
    std::ofstream(file) << R"({"version": 1, "root": {"class": "Node", "children": [
        {"class": "Boxed", "name": "box", "children": [{"class": "Node", "name": "inside"}]}]}})";
    Node* root = SceneLoader::createNode("boxed.csb");
    ASSERT_NE(root, nullptr);
    auto* box = root->getChildByName<Boxed>("box");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getChildByName("inside"), nullptr);
    EXPECT_EQ(box->getChildByName("inside")->getParent(), box->inner);
}
