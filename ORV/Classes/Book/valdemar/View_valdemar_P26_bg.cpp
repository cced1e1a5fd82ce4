/*
 * Builds the layers in list order, since later children draw on top; one that fails to load does
 * not stop the other.
 */
#include "Book/valdemar/View_valdemar_P26_bg.h"

void View_valdemar_P26_bg::onEnter() {
    Node::onEnter();
    // The glints draw over the background.
    for (const char* name : {"spine_valdemar_p26_fondo", "spine_valdemar_p26_brillos"}) {
        if (skeleton::SkeletonAnimation* layer = loadSpine(name)) {
            layer->setAnimation(0, "reposo", true);
            addChild(layer);
        }
    }
}
