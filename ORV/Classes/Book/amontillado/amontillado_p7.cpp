/*
 * Runs a parallax scene with looping ambience and two touch reactions. onEnter loads the three
 * timelines but starts only the tail's; the cat's and the crowd's wait for onTouchBegan. The cat
 * can be triggered again after each replay ends, guarded by catReady, while the crowd leaves once,
 * guarded by peopleReady. The halo flickers on a schedule of its own.
 */
#include "Book/amontillado/amontillado_p7.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVUtilities.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/ParticleSystem.h"

using namespace stage;

void amontillado_p7::registerReaders() {
    ORVReaders::add<ORVParallax2>();
}

void amontillado_p7::onEnter() {
    ORVTextPage::onEnter();
    // All three are kept in RefPtr members because two of them are not run yet, and they must
    // still exist when the first touch comes.
    catTailTimeline = SceneLoader::createTimeline(CAT_TAIL_TIMELINE);
    catTimeline = SceneLoader::createTimeline(CAT_TIMELINE);
    peopleTimeline = SceneLoader::createTimeline(PEOPLE_TIMELINE);
    if (catTailTimeline) {
        runAction(catTailTimeline.get());
        catTailTimeline->play("animation", true);
    }

    Node* layers = nullptr;
    if (auto* parallax = find<ORVParallax2>("parallaxContainer")) {
        parallax->initWithRatios({Vec2(-0.8f, -0.5f), Vec2(0.8f, 0.5f), Vec2(0, 0)}, 12, -12, 20, -12, true,
                                 false, 0.05f, 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
        parallax->setInvertYAxisDevice(true);
        parallax->setInvertXAxisDevice(false);
        layers = parallax->parallaxNode;
    }
    Node* background = find(layers, "background");
    people = find(background, "people");
    halo = find(background, "halo");
    foreground = find(layers, "foreground");
    catRect = find(foreground, "catRect");

    if (ORVAudioManager* audio = manager->audioManager) {
        peopleFx = audio->loadFX("fx_amontillado_p7_caminan", false, "");
        catFx = audio->loadFX("fx_amontillado_p7_gato", false, "");
    }

    auto* fogRight = find<ParticleSystem>(background, "fogRight");
    auto* fogLeft = find<ParticleSystem>(background, "fogLeft");
    // Lives run from 80 to 100 s. The 800 steps of 0.1 s below cover 80 s, enough for some 240
    // particles per bank at 3 a second before the oldest start to die. The settings have to come
    // first so that those steps use them.
    for (ParticleSystem* fog : {fogRight, fogLeft}) {
        if (!fog) continue;
        fog->setLife(90);
        fog->setLifeVar(10);
        fog->setEmissionRate(3);
        fog->setSpeed(50);
    }
    ORVUtilities::updateParticles({fogLeft, fogRight}, FOG_STEPS, FOG_STEP);

    if (halo) schedule(scheduleSelector(&amontillado_p7::setupHalo), HALO_INTERVAL, REPEAT_FOREVER, 0);
}

void amontillado_p7::onExit() {
    ORVTextPage::onExit();
    catTimeline = nullptr;
    catTailTimeline = nullptr;
    peopleTimeline = nullptr;
}

// Scheduled only when the halo was found, so it is not checked here. Opacity falls between about
// 18 and 41; the scale jumps to one random value from 0.2 to 0.35 and eases to another in 0.12 s,
// done before the next call at 0.2 s.
void amontillado_p7::setupHalo(float) {
    // This flicker draws full 32-bit values.
    auto draw = [] { return static_cast<float>(Random::next32() / 4294967296.0); };
    const float r1 = draw(), r2 = draw(), r3 = draw();
    halo->setOpacity(static_cast<uint8_t>(r1 * 23 + 18));
    halo->setScale(r2 * 0.15f + 0.2f);
    halo->runAction(ScaleTo::create(0.12f, r3 * 0.15f + 0.2f));
}

// The two reactions are independent: a first touch on the cat starts both. The cat's box is in the
// foreground's space, so the touch is converted to that space.
bool amontillado_p7::onTouchBegan(Touch* touch, Event*) {
    if (catReady && catRect && foreground &&
        catRect->getBoundingBox().containsPoint(foreground->convertTouchToNodeSpace(touch))) {
        catReady = false;
        ORVTimelines::replay(this, catTimeline.get(), "animation", false,
                             [self = WeakPtr<amontillado_p7>(this)] {
                                 if (amontillado_p7* page = self.get()) page->catReady = true;
                             });
        if (catFx && manager->audioManager) manager->audioManager->playFX(catFx, 1);
    }
    if (peopleReady) {
        // Not set back anywhere in this class, so the walk, its sound and the change of music
        // happen once per page.
        peopleReady = false;
        if (peopleTimeline) {
            runAction(peopleTimeline.get());
            peopleTimeline->play("animation", true);
        }
        if (people)
            people->runAction(
                Spawn::create({ScaleTo::create(WALK_SECONDS, 0.72f),
                               MoveBy::create(WALK_SECONDS, Vec2(36, 24)), FadeOut::create(WALK_SECONDS)}));
        if (ORVAudioManager* audio = manager->audioManager) {
            if (peopleFx) audio->playFX(peopleFx, 1);
            audio->fadeOutMusicWithDurationAndChangeMusicTo(MUSIC_FADE_SECONDS, "track", 0);
        }
    }
    return true;
}
