/*
 * Applies one fixed fragment shader through ORVShaders, which also handles skeletons.
 */
#include "Lighting/ORVSepia.h"

#include "Lighting/ORVShaders.h"

bool ORVSepia::init(stage::Node* node) {
    return ORVShaders::installShader(node, "example_Sepia.fsh");
}
