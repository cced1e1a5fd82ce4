/*
 * Reveals a row of dialogs one at a time. onEnter loads a dialog into each placeholder and gives
 * both figure views the same callback, so either of them advances the one shared dialogCount.
 */
#include "Book/amontillado/amontillado_p5.h"

#include "Book/amontillado/View_amontillado_P5_fortunato.h"
#include "Book/amontillado/View_amontillado_P5_montresor.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"

using namespace stage;

void amontillado_p5::registerReaders() {
    ORVReaders::add<View_amontillado_P5_montresor, View_amontillado_P5_fortunato>();
}

void amontillado_p5::onEnter() {
    ORVTextPage::onEnter();
    dialogs = find("background/dialogs");
    if (dialogs) {
        const std::vector<Node*> placeholders = dialogs->getChildren();
        // Dialog numbers start at 1 and children at 0, so child 0 gets dialog 1.
        for (std::size_t i = 0; i < placeholders.size(); ++i)
            loadDialogWithIndex(static_cast<int>(i) + 1, placeholders[i], false);
    }
    montresorView = find<View_amontillado_P5_montresor>("background/montresorSpine");
    fortunatoView = find<View_amontillado_P5_fortunato>("background/fortunatoSpine");
    // The views keep this callback, so it holds the page weakly and does nothing once the page is
    // gone.
    auto next = [self = WeakPtr<amontillado_p5>(this)] {
        if (amontillado_p5* page = self.get()) page->animateDialog();
    };
    if (montresorView) montresorView->setOnHaveToAppearDialogEventListener(next);
    if (fortunatoView) fortunatoView->setOnHaveToAppearDialogEventListener(next);
    if (!manager->isIpad()) removeText();
}

// dialogCount is the index of the next child to show. With three placeholders, a fourth call
// returns without effect.
void amontillado_p5::animateDialog() {
    if (!dialogs || dialogCount >= MAX_DIALOGS ||
        dialogCount >= static_cast<int>(dialogs->getChildren().size()))
        return;
    dialogs->getChildren()[dialogCount]->runAction(EaseInOut::create(FadeIn::create(DIALOG_FADE_SECONDS), 2));
    ++dialogCount;
}
