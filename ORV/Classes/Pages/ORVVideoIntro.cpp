/*
 * Plays the intro video and then hands over to the book. Entering creates the player, asks the
 * manager to prefetch the first page and schedules a timer; the video's end, an error or the timer
 * then leads to leave, which starts the first page once.
 */
#include "Pages/ORVVideoIntro.h"

#include "Managers/ORVManager.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

namespace {
constexpr const char* INTRO_FILE = "Video/Intro 750x1334.mp4";
// Beyond any intro: the book must start even if the player never reports its end.
constexpr float INTRO_TIMEOUT_MARGIN = 5.0f;
constexpr float INTRO_TIMEOUT_WITHOUT_DURATION = 30.0f;
} // namespace

Scene* ORVVideoIntro::createScene() {
    Scene* scene = Scene::create();
    if (ORVVideoIntro* intro = create()) scene->addChild(intro);
    return scene;
}

ORVVideoIntro::~ORVVideoIntro() = default;

bool ORVVideoIntro::init() {
    return Node::init();
}

void ORVVideoIntro::onEnter() {
    Node::onEnter();
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    player = ORVCustomizedVideoPlayer::create();
    // Checked apart from the player, since a player can be created even when the video file is
    // absent.
    const bool haveFile = !FileUtils::getInstance()->fullPathForFilename(INTRO_FILE).empty();
    if (player) {
        player->setFileName(INTRO_FILE);
        player->setContentSize(visible);
        player->play();
        player->setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
        player->setKeepAspectRatioEnabled(true);
        // The listener holds a weak pointer, so an event that comes after this node is gone does
        // nothing.
        WeakPtr<ORVVideoIntro> self(this);
        player->addEventListener([self](Ref* sender, VideoPlayer::EventType event) {
            if (ORVVideoIntro* intro = self.get()) intro->videoEventCallback(sender, event);
        });
        addChild(player);
    }

    manager = ORVManager::sharedORVManager();
    // The first page's pictures decode while the video plays.
    if (manager) manager->prefetchStartupPage();

    if (Sprite* black = Sprite::create("Images/blackSolid.jpg")) {
        black->setScale(10000);
        addChild(black);
    }

    if (!player || !haveFile) {
        log("ORVVideoIntro: no intro video, going on to the book");
        // Scheduled with no delay rather than called here, so that the change to the book does not
        // start inside onEnter.
        scheduleOnce([this](float) { leave(); }, 0.0f, "intro_missing");
        return;
    }
    const float duration = player->getDuration();
    // A 12 s video gets 17 s before the timer steps in; when the player reports no duration, the
    // limit is 30 s.
    scheduleOnce([this](float) { leave(); },
                 duration > 0 ? duration + INTRO_TIMEOUT_MARGIN : INTRO_TIMEOUT_WITHOUT_DURATION,
                 "intro_timeout");
}

void ORVVideoIntro::videoEventCallback(Ref*, VideoPlayer::EventType event) {
    if (event == VideoPlayer::EventType::COMPLETED || event == VideoPlayer::EventType::ERROR) leave();
}

void ORVVideoIntro::leave() {
    // The end event, an error and the timer can each get here; without this flag a second one
    // would call startupPage again.
    if (_left) return;
    _left = true;
    unschedule("intro_timeout");
    // The player stays a child of this node and is only moved far off the screen.
    if (player) player->setPosition(Vec2(9000, 9000));
    if (manager) manager->startupPage();
}
