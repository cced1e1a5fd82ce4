/*
 * Lets a drag on one hand move a second hand and the eyes, and drives a looping sound from that
 * movement. onEnter sets the device's bounds, finds the nodes and starts the loop silent.
 * onTouchMoved shifts, clamps and turns the nodes, and update hands the moving flag, the volume
 * and the channel to valdemarSwell.
 */
#include "Book/valdemar/valdemar_p14.h"

#include "Book/valdemar/ValdemarSwell.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/core/Touch.h"

#include <algorithm>
#include <cmath>

using namespace stage;

void valdemar_p14::onEnter() {
    ORVTextPage::onEnter();
    const bool ipad = manager->isIpad();
    // Each minimum must stay at or below its maximum, or std::clamp is undefined.
    docHandMinY = ipad ? 733 : 800;
    docHandMaxY = 861;
    docHandMaxX = ipad ? 960 : 420;
    docHandMinX = ipad ? 880 : 390;
    valdemarHandMinY = ipad ? 337 : 520;
    valdemarHandMaxY = ipad ? 379 : 566;
    eyesMaxX = ipad ? 595 : 228;
    eyesMinX = ipad ? 590.2f : 223;

    if (Node* background = find("background")) {
        docHand = find(background, "docHand");
        eyes = find(background, "eyes");
        valdemarHand = find(background, "valdemarHand");
    }
    setAngle();
    if (manager->audioManager)
        channel = manager->audioManager->loadAndPlayFX("fx_valdemar_p14_pasesMagicos", true, 1, "");
    setVolume(0);
}

void valdemar_p14::setAngle() {
    if (!docHand || !valdemarHand) return;
    const float dy = docHand->getPositionY() - valdemarHand->getPositionY();
    const float dx = docHand->getPositionX() - valdemarHand->getPositionX();
    if (dy == 0) return;
    // Minus because rotation counts clockwise and atan2 anticlockwise: the doctor's hand 100 to
    // the right and 100 above gives 45, so -45 + 65 = 20.
    valdemarHand->setRotation(-std::atan2(dy, dx) * 180 / static_cast<float>(M_PI) + 65);
}

bool valdemar_p14::onTouchBegan(Touch* touch, Event*) {
    // The scene lies at the origin, so the touch's scene point is the box's space.
    if (docHand && docHand->getBoundingBox().containsPoint(touch->getLocation())) {
        dragging = true;
        moving = true;
    }
    return true;
}

void valdemar_p14::onTouchMoved(Touch* touch, Event*) {
    if (!dragging || !docHand || !eyes || !valdemarHand) return;
    // A finger moving 90 up lifts the doctor's hand by 30 and Valdemar's by 10; 90 sideways moves
    // the eyes by 1.68.
    const Vec2 d = touch->getDelta() / 3;
    docHand->setPosition(docHand->getPosition() + d);
    valdemarHand->setPositionY(valdemarHand->getPositionY() + d.y / 3);
    eyes->setPositionX(eyes->getPositionX() + d.x * 0.056f);
    // Each node is held to its own range, so one may stop while another still moves; setAngle
    // comes after, to use the final positions.
    docHand->setPositionY(std::clamp(docHand->getPositionY(), docHandMinY, docHandMaxY));
    valdemarHand->setPositionY(std::clamp(valdemarHand->getPositionY(), valdemarHandMinY, valdemarHandMaxY));
    docHand->setPositionX(std::clamp(docHand->getPositionX(), docHandMinX, docHandMaxX));
    eyes->setPositionX(std::clamp(eyes->getPositionX(), eyesMinX, eyesMaxX));
    setAngle();
    moving = true;
}

void valdemar_p14::onTouchEnded(Touch*, Event*) {
    // moving is left alone here: the sound's fall is the business of update, not of the release.
    dragging = false;
}

void valdemar_p14::onTouchCancelled(Touch* touch, Event* event) {
    // Otherwise the next touch's moves would drag the hand from anywhere.
    onTouchEnded(touch, event);
}

void valdemar_p14::update(float dt) {
    ORVPage::update(dt);
    valdemarSwell(dt, moving, moveFrames, idleTime, volume, channel);
}

void valdemar_p14::setVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    if (channel) channel->setVolume(volume);
}
