#pragma once
// How the desktop shows native alerts: the first queued alert is drawn over whatever scene runs,
// with its buttons, and a tap on a button answers it. Touches go to nothing else while it shows.

#include "java/NativeAlertQueue.h"

#include "stage/base/Geometry.h"
#include "stage/nodes/Node.h"

#include <string>
#include <vector>

namespace stage {
class EventListenerTouchOneByOne;
}

namespace java {

class AlertOverlay : public stage::Node {
public:
    // On the current director; the host calls it in a window (tests may too). Idempotent.
    static AlertOverlay* install();
    // Call before the director goes.
    static void uninstall();
    // Null when not installed.
    static AlertOverlay* getInstance();

    // The alert drawn now ("" for none).
    const std::string& getShownAlertId() const { return _shown.id; }
    // A shown button's rectangle in world (design) coordinates; zero size when not shown.
    stage::Rect getButtonBounds(const std::string& text) const;

protected:
    AlertOverlay() = default;
    ~AlertOverlay() override;

private:
    struct Button {
        std::string text;
        int code;
        stage::Rect bounds;
    };

    bool setUp();
    void tick();
    void rebuild(const NativeAlert* alert);
    bool touchBegan(const stage::Vec2& location);
    void touchEnded(const stage::Vec2& location);

    NativeAlert _shown;
    std::vector<Button> _buttons;
    stage::EventListenerTouchOneByOne* _touches = nullptr;
};

} // namespace java
