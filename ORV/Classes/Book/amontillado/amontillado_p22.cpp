/*
 * Adds one delayed sound to a plain text page, and only when the root property matches.
 */
#include "Book/amontillado/amontillado_p22.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/loader/NodeCustomProperty.h"

using namespace stage;

void amontillado_p22::onEnter() {
    ORVTextPage::onEnter();
    if (NodeCustomProperty::getCustomProperty(this) != "iPhoneP26") return;
    // The delay is an action of the page itself, and the audio manager is checked when the sound
    // is due, not on entry.
    runAction(Sequence::create(DelayTime::create(20), CallFunc::create([this] {
                                   if (manager->audioManager)
                                       manager->audioManager->loadAndPlayFX("fx_amontillado_p19_suspiro",
                                                                            false, 1, "");
                               })));
}
