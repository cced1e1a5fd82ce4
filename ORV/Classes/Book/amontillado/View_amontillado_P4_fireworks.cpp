/*
 * Plays one rocket as a single chain of actions on the trail emitter. onEnter collects the
 * particle systems, silences them and reads the two times; the end of the page transition starts
 * the chain, whose last step calls explode. The times must therefore be read before playFireworks
 * builds the actions, since it copies them into the delays and the flight.
 */
#include "Book/amontillado/View_amontillado_P4_fireworks.h"

#include "stage/actions/ActionEase.h"
#include "stage/nodes/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <climits>

using namespace stage;

void View_amontillado_P4_fireworks::onEnter() {
    Node::onEnter();
    getReferences();
    loadSound(fx, "fx_amontillado_p4_fuegos_artificiales");
}

void View_amontillado_P4_fireworks::getReferences() {
    // The view's own property is the wait before launch; the trail's property, read below, is the
    // length of the flight.
    startDelay = wholeSeconds(customProperty());
    fog = find<ParticleSystem>("fog");
    if (fog) fog->stopSystem();
    boom = find<ParticleSystem>("boom");
    if (boom) boom->stopSystem();
    trail = find<ParticleSystem>("init");
    if (!trail) return;
    // Particles already out stay where they were emitted: the moving emitter leaves a trail.
    trail->setPositionType(ParticleSystem::PositionType::RELATIVE);
    trail->stopSystem();
    flightTime = wholeSeconds(NodeCustomProperty::getCustomProperty(trail));
}

void View_amontillado_P4_fireworks::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    playFireworks();
}

void View_amontillado_P4_fireworks::playFireworks() {
    // Without the trail nothing runs, so there is no burst or bang either.
    if (!trail) return;
    const Vec2 from = trail->getPosition();
    // A start at x = 0 counts as the right side. From (-200, -300) the side is -1 and the first
    // control point is (-100 - 70, -150) = (-170, -150), which pushes the curve further left.
    const float side = from.x < 0 ? -1.0f : 1.0f;
    BezierConfig bow;
    bow.endPosition = Vec2(0, 0);
    bow.controlPoint_1 = Vec2(from.x / 2 + BOW * side, from.y / 2);
    // Equal to the end point, so only the first control point bends the path.
    bow.controlPoint_2 = Vec2(0, 0);
    trail->runAction(Sequence::create({
        DelayTime::create(static_cast<float>(startDelay)),
        CallFunc::create([this] { trail->resetSystem(); }),
        BezierTo::create(static_cast<float>(flightTime), bow),
        CallFunc::create([this] { trail->stopSystem(); }),
        DelayTime::create(PAUSE_BEFORE_BURST),
        CallFunc::create([this] { explode(); }),
    }));
}

void View_amontillado_P4_fireworks::explode() {
    if (boom) {
        boom->resetSystem();
        // Grows from whatever scale the node has to full size, fast at first and slower towards
        // the end.
        boom->runAction(EaseOut::create(ScaleTo::create(BOOM_GROWTH_SECONDS, 1.0f), 2));
    }
    if (fog) fog->resetSystem();
    playSound(fx);
}

bool View_amontillado_P4_fireworks::onTouchBegan(Touch*, Event*) {
    return true;
}

int View_amontillado_P4_fireworks::wholeSeconds(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // Capping after each digit keeps the next multiplication by ten far inside long long, however
    // long the text is. "12s" goes 1, 12 and stops at the letter.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    return negative ? 0 : static_cast<int>(value);
}
