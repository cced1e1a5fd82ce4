/*
 * Only loads and adds the skeleton; AmontilladoDialogCharacter supplies the tap handling.
 */
#include "Book/amontillado/View_amontillado_P5_montresor.h"

void View_amontillado_P5_montresor::onEnter() {
    Node::onEnter();
    if (loadCharacter("spine_amontillado_p5_montresor")) addChild(spine);
}
