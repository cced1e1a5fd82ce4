#pragma once
// The page base with the page's pre-rendered text image and its dialog images, in the reader's
// language. Every page class derives from it.

#include "Pages/ORVPage.h"
#include "stage/base/Vec.h"

#include <string>
#include <vector>

namespace stage {
class Event;
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
} // namespace stage

class ORVTextPage : public ORVPage {
public:
    ~ORVTextPage() override;
    bool init() override;
    // The page base's entry, then the page text centred on the visible area.
    void onEnter() override;

    // Re-renders the text and reloads every dialog in the current language.
    virtual void changeLanguage();
    // Shows the page text (or the shared text `name`) at `position` in `parent` (the page when
    // null), spanning the visible width, at `opacity` (0..255).
    virtual void renderText(stage::Node* parent, const stage::Vec2& position, const std::string& name,
                            float opacity);
    // Adds dialog image `index` of the current page to `parent`; with `replace`, the parent's
    // first child goes first.
    void loadDialogWithIndex(int index, stage::Node* parent, bool replace);
    void removeText();

    stage::Sprite* text = nullptr;
    std::vector<stage::Sprite*> dialogs;
    std::string commonTextName;
    bool textFound = false;

protected:
    // The touch listener page classes install at set-up: one by one, not swallowing, calling the
    // virtual touch operations below. Pages without touch operations do not install it.
    stage::EventListenerTouchOneByOne* installPageTouchListener(bool withCancelled = false);
    virtual bool onTouchBegan(stage::Touch*, stage::Event*) { return true; }
    virtual void onTouchMoved(stage::Touch*, stage::Event*) {}
    virtual void onTouchEnded(stage::Touch*, stage::Event*) {}
    virtual void onTouchCancelled(stage::Touch*, stage::Event*) {}
};
