/*
 * Sorts screens into phone or tablet by height over width, and by width where the shape is
 * unclear.
 */
#include "Utils/ORVDevice.h"

#include "SharedConstants.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"

std::string ORVDevice::getCurrentDevice() {
    if (!sharedConstants.forcedDevice.empty()) return sharedConstants.forcedDevice;
    stage::GLView* view = stage::Director::getInstance()->getOpenGLView();
    if (!view) return "ipad";
    const stage::Size frame = view->getFrameSize();
    const float scale = view->getContentScaleFactor();
    if (frame.width <= 0) return "ipad";
    const float ratio = frame.height / frame.width;
    if (ratio >= 1.7f) return "iphone";
    if (ratio < 1.4f) return "ipad";
    // A 640 by 960 frame at scale 2 has ratio 1.5 and width 320, so "iphone".
    return (scale > 0 ? frame.width / scale : frame.width) < 550.0f ? "iphone" : "ipad";
}
