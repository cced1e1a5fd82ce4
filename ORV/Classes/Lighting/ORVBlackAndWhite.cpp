/*
 * Installs the grey-scale shader and only then sets its "value", because that goes into the state
 * the node draws with after the install.
 */
#include "Lighting/ORVBlackAndWhite.h"

#include "Lighting/ORVShaders.h"
#include "stage/nodes/Node.h"
#include "stage/render/ProgramState.h"

bool ORVBlackAndWhite::init(stage::Node* node) {
    if (!ORVShaders::installShader(node, "example_GreyScale.fsh")) return false;
    node->getProgramState()->setUniformFloat("value", 0.5f);
    return true;
}
