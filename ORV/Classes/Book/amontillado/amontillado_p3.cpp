/*
 * Lets the reader drag a glass sideways over a table that is seen bent through it. onEnter moves
 * both tables under the mask's placeholder and starts an endless sequence that puts a new lens on
 * the grid every LENS_SECONDS. A drag then moves the glass, the mask's stencil, the running lens
 * and the second table together, all worked out from the glass's x. The touch handlers only set
 * the dragging flag for the sound; update turns it into volume.
 */
#include "Book/amontillado/amontillado_p3.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/nodes/NodeGrid.h"

#include <algorithm>

using namespace stage;

void amontillado_p3::registerReaders() {
    ORVReaders::add<ORVMask>();
}

void amontillado_p3::onEnter() {
    ORVTextPage::onEnter();
    background = find("background");
    glass = find(background, "glass");
    Node* redTable = find(background, "redTable");
    redTable2 = find(background, "redTable2");
    auto* mask = find<ORVMask>(background, "maskContainer");
    ORVClippingNode* clip = mask ? mask->clippingNode : nullptr;
    stencil = clip ? clip->getStencil() : nullptr;
    Node* tablePlaceHolder = find(clip, "redTablePlaceHolder");
    lensPlaceHolder = find(background, "lensPlaceHolder");

    // Both tables go behind the glass's window: the lensed one through a grid, the refracted one
    // over it. Retained across the move: a removed node that still has a parent cannot be added.
    if (tablePlaceHolder) {
        grid = NodeGrid::create();
        tablePlaceHolder->addChild(grid);
        for (Node* table : {redTable, redTable2}) {
            if (!table) continue;
            RefPtr<Node> keep(table);
            table->removeFromParent();
            (table == redTable ? static_cast<Node*>(grid) : tablePlaceHolder)->addChild(table);
        }
    }

    const bool tablet = manager->isIpad();
    // This is the lens centre until the first drag; from then on onTouchMoved derives it from the
    // glass.
    if (lensPlaceHolder) lensX = lensPlaceHolder->getPositionX() - (tablet ? 0 : LENS_OFFSET);
    if (grid && lensPlaceHolder)
        grid->runAction(RepeatForever::create(
            Sequence::create({CallFunc::create([this] { lensStep(); }), DelayTime::create(LENS_SECONDS)})));
    setRedTableRefractionProperties();

    ORVAudioManager* audio = manager->audioManager;
    if (audio) {
        audio->loadAndPlayFX("fx_amontillado_p3_comida", true, 1, "");
        visionChannel = audio->loadAndPlayFX("fx_amontillado_p3_copa-vision", true, 1, "");
    }
    // The loop starts silent, as visionVolume is still 0, and update raises it during a drag.
    if (visionChannel) visionChannel->setVolume(visionVolume);

    // The glass may go half its width past either edge: with a scale of 1, a 200 wide glass on a
    // 1000 wide background ranges from -100 to 1100. A drag needs both nodes, so the limits are
    // set whenever they are used.
    if (glass && background) {
        const float glassWidth = glass->getBoundingBox().size.width * background->getScale();
        minGlassX = -glassWidth / 2;
        maxGlassX = background->getBoundingBox().size.width + glassWidth / 2;
    }
}

void amontillado_p3::onExit() {
    ORVTextPage::onExit();
    lens = nullptr;
}

// Runs only when grid and lensPlaceHolder both exist, as onEnter checks before starting the
// sequence. Each new lens is created at the current lensX, so it takes over where the drag left
// the previous one.
void amontillado_p3::lensStep() {
    const float radius = manager->isIpad() ? TABLET_LENS_RADIUS : PHONE_LENS_RADIUS;
    lens = Lens3D::create(LENS_SECONDS, Size(10, 10), Vec2(lensX, lensPlaceHolder->getPositionY()), radius);
    if (!lens) return;
    lens->setLensEffect(LENS_STRENGTH);
    grid->runAction(lens.get());
}

// With r as the glass's share of the screen width, the skew goes from -10 at r = 0 to 0 at r = 1.
// At r = 0.5 a tablet places the table at width / 2 and a phone at width / 2 + 600; the tablet's
// table moves with the glass, the phone's against it.
void amontillado_p3::setRedTableRefractionProperties() {
    if (!glass || !redTable2) return;
    const float width = Director::getInstance()->getVisibleSize().width;
    const float r = glass->getPositionX() / width;
    redTable2->setSkewX(r * 10 - 10);
    redTable2->setPositionX(manager->isIpad() ? width / 2 - 300 + r * 600 : width / 2 + 700 - r * 200);
}

bool amontillado_p3::onTouchBegan(Touch* touch, Event*) {
    if (background && glass &&
        glass->getBoundingBox().containsPoint(background->convertTouchToNodeSpace(touch)))
        dragging = true;
    return true;
}

void amontillado_p3::onTouchMoved(Touch* touch, Event*) {
    if (!dragging || !glass) return;
    float x = convertToNodeSpace(glass->getPosition()).x + touch->getDelta().x;
    x = std::clamp(x, minGlassX, maxGlassX);
    glass->setPositionX(x);
    if (stencil) stencil->setPositionX(x);
    lensX = manager->isIpad() ? x + LENS_OFFSET : x - LENS_OFFSET;
    if (lens) lens->setPosition(Vec2(lensX, lens->getPosition().y));
    setRedTableRefractionProperties();
}

void amontillado_p3::onTouchEnded(Touch*, Event*) {
    dragging = false;
}

// At 60 frames a second a drag reaches 0.083 on the first frame and the 0.1 cap on the second;
// letting go fades it out in about five frames.
void amontillado_p3::update(float dt) {
    ORVPage::update(dt);
    if (dragging)
        visionVolume = std::min(visionVolume + dt * RISE_PER_SECOND, FULL_VOLUME);
    else
        visionVolume = static_cast<float>(std::max(visionVolume - dt * FALL_PER_SECOND, 0.0));
    if (visionChannel) visionChannel->setVolume(visionVolume);
}

void amontillado_p3::turnForwardPage() {
    if (manager->isIpad()) {
        manager->setFadeTransition(true);
    } else {
        manager->setSlideInTransitionTime(FORWARD_SLIDE_SECONDS);
        manager->setSlideInTransition(true);
    }
    ORVPage::turnForwardPage();
}
