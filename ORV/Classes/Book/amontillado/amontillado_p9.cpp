/*
 * Loops a torch sound and puts one flickering lamp over the scene, placed at a marker node.
 */
#include "Book/amontillado/amontillado_p9.h"

#include "Book/amontillado/View_amontillado_P9_fortunato.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"

void amontillado_p9::registerReaders() {
    ORVReaders::add<View_amontillado_P9_fortunato>();
}

void amontillado_p9::onEnter() {
    ORVTextPage::onEnter();
    if (manager->audioManager)
        manager->audioManager->loadAndPlayFX("fx_amontillado_p9_antorcha", true, 1, "");
    stage::Node* holder = find("pageHolder");
    stage::Node* lightPos = find(holder, "lightPos");
    // The sound is already running by now, so a scene without the marker loses only the light.
    if (!lightPos) return;
    ORVLighting torch = ORVLighting::centredLamp({"lightNode"}, 400, {0.07f, 0.12f, 0.5f, 0.7f});
    // The marker is looked up under holder, and the lamp is applied to holder too.
    torch.position = lightPos->getPosition();
    torch.apply(holder, this, lookup);
}
