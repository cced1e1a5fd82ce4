#pragma once
// The start-up campaign's page: the saved campaign picture, a close button, and a tap that opens
// the campaign's link; leaving goes on to the book.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

namespace stage {
class Event;
class Touch;
} // namespace stage

class ORVManager;

class ORVAdPage : public stage::Node {
public:
    static ORVAdPage* create() { return stage::createRef<ORVAdPage>(); }
    bool init() override;
    void onEnter() override;
    // The first tap opens the link, the next one leaves. Always claims the touch.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);

    ORVManager* manager = nullptr;
    bool linkPending = true;
    // Set once the page has asked to go on to the book: it acts only once.
    bool leaving = false;

private:
    void leave();
};

using ORVAdPageReader = stage::ClassReader<ORVAdPage>;
