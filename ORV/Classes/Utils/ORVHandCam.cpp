/*
 * Moves a node's children into a slightly enlarged node and sways that node with two independent
 * action loops. Creation does the takeover, sets the defaults and derives the home position and
 * drift range from size, scale and anchor. The loops begin only with startMovement; each round
 * draws new random values and its last action starts the next. Changed times, angles or ranges
 * therefore take effect from the next round.
 */
#include "Utils/ORVHandCam.h"

#include "Utils/ORVTakeOver.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"

#include <vector>

using namespace stage;

namespace {
float fraction() {
    return static_cast<float>(Random::unit());
}
} // namespace

ORVHandCam* ORVHandCam::create(Node* node) {
    return createRefWith<ORVHandCam>([&](ORVHandCam& cam) { return cam.init(node); });
}

bool ORVHandCam::init(Node* node) {
    if (!node || !Node::init()) return false;
    targetNode = node;
    createCameraNode();
    return true;
}

void ORVHandCam::onEnter() {
    Node::onEnter();
}

void ORVHandCam::createCameraNode() {
    setContentSize(Director::getInstance()->getVisibleSize());
    setName("cam");
    // A copy of the list, because the loop removes children from the target while walking it.
    const std::vector<Node*> children = targetNode->getChildren();
    for (Node* c : children) {
        // Keeps the child alive between leaving the old parent and joining this node.
        RefPtr<Node> child(c);
        lookForSpines(c);
        targetNode->removeChild(c, true);
        addChild(c, c->getLocalZOrder(), c->getName());
        scheduleChildsUpdate(c);
    }
    // The target runs: what was taken over enters a second time here.
    targetNode->addChild(this);
    // Sets the scale first, since the home position and the displacement are both computed from
    // it.
    configureToDefaults();
    correctPosition();
    setMaxDisplacement();
}

void ORVHandCam::configureToDefaults() {
    setScale(1.03f);
    setHandPosition(Vec2(1, -1));
    movementReducerIndex = 10;
    rotationAngle = 0.3f;
    minMovementTime = 0.5f;
    maxMovementTime = 0.7f;
    minRotationTime = 0.8f;
    maxRotationTime = 1.0f;
}

void ORVHandCam::setHandPosition(const Vec2& anchor) {
    setAnchorPoint(anchor);
    correctPosition();
}

void ORVHandCam::correctPosition() {
    const Size size = getContentSize();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = size.width * getScaleX(), h = size.height * getScaleY();
    const Vec2& anchor = getAnchorPoint();
    // Example for one axis: width and visible width 1000, scale 1.03, anchor 1 give 1030 + (1000 -
    // 1030) / 2 = 1015, so the node spans -15 to 1015 and overhangs equally on both sides.
    homePosition = Vec2(w * anchor.x + (visible.width - w) / 2, h * anchor.y + (visible.height - h) / 2);
    setPosition(homePosition);
}

void ORVHandCam::setMaxDisplacement() {
    const Size size = getContentSize();
    // The extra size gained by scaling, both sides together: 1000 at 1.03 gives 30. It is a stored
    // value, so a later change of scale needs another call.
    maxDisplacementX = size.width * getScaleX() - size.width;
    maxDisplacementY = size.height * getScaleY() - size.height;
}

void ORVHandCam::lookForSpines(Node* node) {
    ORVTakeOver::removeSkeletonsBelow(node);
}

void ORVHandCam::scheduleChildsUpdate(Node* node) {
    ORVTakeOver::scheduleUpdatesOfSubtree(node);
}

void ORVHandCam::startMovement() {
    cameraRotation();
    cameraMovement();
}

void ORVHandCam::cameraRotation() {
    const float t = minRotationTime + fraction() * (maxRotationTime - minRotationTime);
    // Spreads the fraction evenly around zero: with 0.3 degrees, a fraction of 0.75 gives 0.45 -
    // 0.3 = 0.15.
    const float angle = fraction() * 2 * rotationAngle - rotationAngle;
    Action* move = runAction(Sequence::create(EaseInOut::create(RotateTo::create(t, angle), 2),
                                              CallFunc::create([this] { cameraRotation(); })));
    if (move) move->setTag(ROTATION_TAG);
}

void ORVHandCam::cameraMovement() {
    // The divisor must not be 0. A displacement of 30 and an index of 10 allow 3 units either way,
    // well within an overhang of 15 per side.
    const float rx = maxDisplacementX / movementReducerIndex;
    const float dx = fraction() * 2 * rx - rx;
    const float ry = maxDisplacementY / movementReducerIndex;
    const float dy = fraction() * 2 * ry - ry;
    const float t = minMovementTime + fraction() * (maxMovementTime - minMovementTime);
    Action* move =
        runAction(Sequence::create(EaseInOut::create(MoveTo::create(t, homePosition + Vec2(dx, dy)), 2),
                                   CallFunc::create([this] { cameraMovement(); })));
    if (move) move->setTag(MOVEMENT_TAG);
}
