#include "Book/valdemar/valdemar_p4.h"

#include "Book/valdemar/ValdemarSwell.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsWorld.h"

#include <algorithm>

using namespace stage;

bool valdemar_p4::init() {
    if (!ORVStoryPage::init()) return false;
    visibleSize = Director::getInstance()->getVisibleSize();
    return true;
}

void valdemar_p4::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    Node* placeholder = find(background, "textPlaceHolder");
    if (text && placeholder) {
        // Removed nodes live until the frame's end, so the text survives the move.
        text->removeFromParent();
        placeholder->addChild(text);
    }
    createPhysics();
    image = find(background, "image");
    if (!manager->isIpad() && text) removeText();
}

void valdemar_p4::createPhysics() {
    dossier = find("background/dossier");
    if (!dossier) return;
    PhysicsWorld* world = getScene() ? getScene()->getPhysicsWorld() : nullptr;
    if (!world) {
        log("valdemar_p4: not a physics scene");
        return;
    }
    const Size size = dossier->getBoundingBox().size;
    world->setGravity(Vec2::ZERO);
    // Walls half the dossier beyond each visible edge: it may leave the screen only that far.
    PhysicsBody* walls =
        PhysicsBody::createEdgeBox(Size(visibleSize.width + size.width, visibleSize.height + size.height),
                                   PhysicsMaterial(PHYSICS_INFINITY, 0, 1), 10);
    if (walls) {
        walls->setDynamic(false);
        Node* holder = Node::create();
        holder->setPhysicsBody(walls);
        holder->setPosition(visibleSize.width / 2, visibleSize.height / 2);
        addChild(holder);
    }
    draggable = DraggableBox::create(dossier, getScene(), 1000000, 1);
    if (dossier->getPhysicsBody()) dossier->getPhysicsBody()->setMass(50000);
    // The scene file names the sliding loop on the dossier.
    channel = manager->audioManager ? manager->audioManager->loadAndPlayFX(
                                          NodeCustomProperty::getCustomProperty(dossier), true, 1, "")
                                    : nullptr;
    if (channel) channel->setVolume(0);
    if (!draggable) return;
    draggable->setOnTouchBeganEventListener([this] {
        manager->setCanSwipe(false);
        moving = true;
    });
    draggable->setOnTouchMovedEventListener([this] { moving = true; });
    // Also for a cancelled drag.
    draggable->setOnTouchEndedEventListener([this] { manager->setCanSwipe(true); });
}

void valdemar_p4::onExit() {
    ORVTextPage::onExit();
    draggable = nullptr;
}

bool valdemar_p4::onTouchBegan(Touch* touch, Event*) {
    const Vec2 p = touch->getLocation();
    // The dossier's drag belongs to its draggable, even where the picture lies below it.
    if (dossier && dossier->getBoundingBox().containsPoint(p)) return false;
    if (image && image->getBoundingBox().containsPoint(p)) rotating = true;
    return true;
}

void valdemar_p4::onTouchMoved(Touch* touch, Event*) {
    if (!rotating || !image) return;
    const double r =
        static_cast<double>(image->getRotation()) - 0.1 * static_cast<double>(touch->getDelta().x);
    image->setRotation(static_cast<float>(std::clamp(r, -20.0, 45.0)));
    moving = true;
}

void valdemar_p4::onTouchEnded(Touch*, Event*) {
    rotating = false;
}

void valdemar_p4::onTouchCancelled(Touch* touch, Event* event) {
    onTouchEnded(touch, event);
}

void valdemar_p4::update(float dt) {
    ORVPage::update(dt);
    // The sliding sound swells while something moves, holds for 0.02 s of stillness, then fades.
    valdemarSwell(dt, moving, moveFrames, idleTime, volume, channel);
}
