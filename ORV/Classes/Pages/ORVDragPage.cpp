/*
 * Lets a picture be dragged through a gravity-free physics world and ties the volume of a looping
 * sound to its movement. onEnter() checks the nodes and the world, then createPaintingPhysics()
 * builds the walls, the draggable box and its touch callbacks. Those callbacks raise `moving`, and
 * update() turns the flag into a fade through setDragVolume(). The page holds its own reference to
 * the draggable box and gives it up in onExit() or in the destructor.
 */
#include "Pages/ORVDragPage.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVNodeLookup.h"
#include "Physics/DraggableBox.h"
#include "fmod/Fmod.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsMaterial.h"
#include "stage/physics/PhysicsWorld.h"

#include <algorithm>

using namespace stage;

namespace {
constexpr float FORCE_FACTOR = 1000000.0f;
constexpr int LISTENER_PRIORITY = 1;
constexpr float PICTURE_MASS = 50000.0f;
constexpr float WALL_BORDER = 10.0f;
constexpr float FADE_IN_RATE = 1.5f;
constexpr float FADE_OUT_RATE = 2.5f;
constexpr float IDLE_DELAY = 0.02f;
constexpr int FRAME_LIMIT = 10;
} // namespace

ORVDragPage* ORVDragPage::create() {
    return createRef<ORVDragPage>();
}

ORVDragPage::~ORVDragPage() {
    // onExit() clears the pointer, so this releases only a box that is still held.
    if (draggable) draggable->release();
}

bool ORVDragPage::init() {
    if (!ORVTextPage::init()) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    return true;
}

void ORVDragPage::onEnter() {
    ORVTextPage::onEnter();
    ORVNodeLookup nodes(orvClassName<ORVDragPage>());
    Node* background = nodes.find(this, "background");
    Node* placeholder = background ? nodes.find(background, "textPlaceHolder") : nullptr;
    Node* image = background ? nodes.find(background, "image") : nullptr;
    if (!placeholder || !image) return;
    Scene* scene = getScene();
    if (!scene || !scene->getPhysicsWorld()) {
        log("ORVDragPage: the scene has no physics world");
        return;
    }
    if (text) {
        // Same position, now in the placeholder's space.
        RefPtr<Sprite> keep(text);
        // `keep` holds the sprite while it has no parent; otherwise the removal could destroy it
        // before addChild().
        text->removeFromParent();
        placeholder->addChild(text);
    }
    createPaintingPhysics();
}

void ORVDragPage::onExit() {
    ORVTextPage::onExit();
    if (draggable) {
        DraggableBox* box = draggable;
        draggable = nullptr;
        box->release();
    }
}

void ORVDragPage::createPaintingPhysics() {
    Node* background = getChildByName("background");
    Node* image = background ? background->getChildByName("image") : nullptr;
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!image || !world) return;

    // Each wall stands half a picture beyond the visible area, so the picture's centre can reach
    // the edge. With a width of 1024 and a picture 300 wide, the box is 1324 wide around x = 512
    // and spans -150 to 1174; a picture stopped at -150 has its centre at 0.
    const Size box = image->getBoundingBox().size;
    world->setGravity(Vec2(0, 0));

    // A repeated call replaces the earlier walls instead of stacking a second set.
    if (walls) walls->removeFromParent();
    PhysicsBody* edges =
        PhysicsBody::createEdgeBox(Size(visibleSize.width + box.width, visibleSize.height + box.height),
                                   PhysicsMaterial(PHYSICS_INFINITY, 0.0f, 1.0f), WALL_BORDER);
    walls = Node::create();
    if (edges) {
        edges->setDynamic(false);
        walls->setPhysicsBody(edges);
    }
    walls->setPosition(Vec2(visibleSize.width / 2, visibleSize.height / 2));
    addChild(walls);

    if (draggable) draggable->release();
    draggable = DraggableBox::create(image, scene, FORCE_FACTOR, LISTENER_PRIORITY);
    if (!draggable) return;
    draggable->retain();
    // Must follow DraggableBox::create(): the body is used without a null check, so a created box
    // has to mean that the image has one.
    image->getPhysicsBody()->setMass(PICTURE_MASS);

    dragChannel = nullptr;
    dragVolume = 0.0f;
    idleTime = 0.0f;
    movingFrames = 0;
    moving = false;
    const std::string& sound = NodeCustomProperty::getCustomProperty(image);
    if (!sound.empty() && manager && manager->audioManager)
        dragChannel = manager->audioManager->loadAndPlayFX(sound, true, 1, "");
    // The loop starts silent and keeps playing; movement changes only its volume.
    if (dragChannel) dragChannel->setVolume(0.0f);

    draggable->setOnTouchBeganEventListener([this] {
        manager->setCanSwipe(false);
        moving = true;
    });
    draggable->setOnTouchMovedEventListener([this] { moving = true; });
    draggable->setOnTouchEndedEventListener([this] { manager->setCanSwipe(true); });
}

void ORVDragPage::update(float dt) {
    ORVTextPage::update(dt);
    if (moving) {
        idleTime = 0.0f;
        // The touch callbacks only raise `moving`, so this count is what lowers it. Starting from
        // 0, the twelfth moving update finds 11 and clears the flag. A drag that is still going on
        // raises it again with its next move.
        if (movingFrames > FRAME_LIMIT) {
            movingFrames = 0;
            moving = false;
        }
        ++movingFrames;
        if (dragVolume < 1.0f) setDragVolume(dragVolume + FADE_IN_RATE * dt);
    } else {
        idleTime += dt;
        // The short delay bridges gaps between moves: at 60 frames a second one idle frame adds
        // about 0.017 s, so the fade starts on the second.
        if (idleTime >= IDLE_DELAY && dragVolume > 0.0f) setDragVolume(dragVolume - FADE_OUT_RATE * dt);
    }
}

void ORVDragPage::setDragVolume(float volume) {
    dragVolume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; // NaN reads as silence
    // A stale channel answers with an error; a missing one must not be called at all.
    if (dragChannel) dragChannel->setVolume(dragVolume);
}
