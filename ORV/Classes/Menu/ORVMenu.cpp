/*
 * Runs the menu panel that slides over the page: it is wired once from the device's scene file and
 * then opened and closed many times. Opening pauses the page, records chapter, page and language,
 * fills the thumbnail strip and puts a blurred picture of the page behind the panel. Controls
 * change the selected values, and closing compares them with the recorded ones to decide on a jump
 * or a reload. Both directions are chains of animations whose end callbacks start the next step.
 * The flags canShowMenu, canHideMenu and controlsActive keep touches from breaking into a chain.
 */
#include "Menu/ORVMenu.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVBannerManager.h"
#include "Managers/ORVManager.h"
#include "Menu/ORVMenuScene.h"
#include "Menu/ORVMenuStudio.h"
#include "Menu/ORVScrollView.h"
#include "Menu/TextureBlur.h"
#include "Model/ORVBannerModel.h"
#include "Model/ORVBookModel.h"
#include "Pages/ORVNodeLookup.h"
#include "Pages/ORVPageControls.h"
#include "SharedConstants.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVDevice.h"
#include "Utils/ORVEmail.h"
#include "Utils/ORVGestures.h"
#include "Utils/ORVMask.h"
#include "Utils/ORVTouch.h"
#include "Utils/mstd.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/core/Event.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/Text.h"

#include <algorithm>
#include <cctype>

using namespace stage;

namespace {
const char* const PAGE_HOLDER = "pageHolder";
const char* const PLACEHOLDER = "scrollViewPlaceHolderLayout";

std::string lowerCased(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every movement and turn of the menu is eased in and out with rate 2.
ActionInterval* eased(ActionInterval* action) {
    return EaseInOut::create(action, 2);
}

// A banner picture, anchored at its lower-left corner; the default banner when it cannot be read.
Sprite* bannerSprite(const std::string& path) {
    // Three attempts, the last an empty sprite, so callers use the result without a null test.
    Sprite* sprite = path.empty() ? nullptr : Sprite::create(path);
    if (!sprite) sprite = Sprite::create(ORVBannerModel::DEFAULT_PATH);
    if (!sprite) sprite = Sprite::create();
    sprite->setAnchorPoint(Vec2::ZERO);
    return sprite;
}

// Shows the picture at `path` on `sprite` (the default banner when it cannot be read).
void showBannerPicture(Sprite* sprite, const std::string& path) {
    if (path.empty() || !sprite->setTexture(path))
        sprite->setTexture(std::string(ORVBannerModel::DEFAULT_PATH));
    sprite->setAnchorPoint(Vec2::ZERO);
}

// Shows the whole of the current texture. Needed after a swap, when the rectangle may still have
// the size of the former picture.
void fullTextureRect(Sprite* sprite) {
    if (Texture2D* texture = sprite->getTexture())
        sprite->setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}
} // namespace

ORVMenu* ORVMenu::sharedORVMenu() {
    return ORVMenuScene::sharedORVMenuScene();
}

ORVMenu::ORVMenu() {
    // Registered before the scene file is loaded, because the loader looks up a node's reader by
    // its name while it builds the tree.
    SceneLoader::registerReader("ORVMenuStudioReader", &ORVMenuStudioReader::getInstance);
    // Asks for the existing manager and does not create one, so the menu can also be built without
    // it; every use of the manager and the model is therefore tested for null.
    manager = ORVManager::existingInstance();
    model = manager ? manager->model : nullptr;
    const std::string device = model ? model->getDevice() : ORVDevice::getCurrentDevice();
    setName("menuScene");
    if (ORVBookModel::isPlainCode(device))
        menuRoot = SceneLoader::createNode("ORV/ui/menu/menu_" + device + ".csb");
    if (menuRoot)
        addChild(menuRoot);
    else
        log("ORVMenu: the menu scene for \"%s\" could not be built; the menu stays empty", device.c_str());
    if (manager) manager->menuNode = menuRoot;
    createMenu();
    log("Menu initialized");
}

ORVMenu::~ORVMenu() = default;

// ---- Construction --------------------------------------------------------------------------

void ORVMenu::createMenu() {
    // The steps depend on each other: the holder must be found before its controls can be looked
    // up, and the report asks which optional controls were found.
    initVariables();
    getUIReferences();
    ORVNodeLookup lookup("ORVMenu");
    reportMissingNodes(lookup);
}

void ORVMenu::initVariables() {
    model = manager ? manager->model : nullptr;
    audioManager = manager ? manager->audioManager : nullptr;
    bannerManager = ORVBannerManager::getInstance();
    pageHolder = menuRoot ? menuRoot->getChildByName(PAGE_HOLDER) : nullptr;
    if (pageHolder) {
        // The panel opens by moving up by its own height: a holder 300 high moves by (0, 300). The
        // resting position is stored as well, so closing returns to an exact point and no error
        // builds up over many openings.
        holderDisplacement = Vec2(0, pageHolder->getContentSize().height);
        pageHolderPosition = pageHolder->getPosition();
        // Below the screen while the menu is closed: not drawn at all then.
        pageHolder->setVisible(false);
    }
    loadLabelStringsData();
}

// Without the file the map is empty and the labels show no text; the menu still works.
void ORVMenu::loadLabelStringsData() {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("Plist/LabelStrings.plist");
    labelStrings = path.empty() ? ValueMap() : files->getValueMapFromFile(path);
}

void ORVMenu::getUIReferences() {
    if (!menuRoot) return;
    using Loader = void (ORVMenu::*)(const std::string&);
    // The tables tie a node's name in the scene file to the method that wires it. Controls are
    // sought below the page holder, configuration nodes directly below the root. A new control
    // needs an entry here, or its node stays without a reaction.
    static const std::vector<std::pair<std::string, Loader>> controls = {
        {"background", &ORVMenu::loadBackground},
        {"chapterLabel", &ORVMenu::loadChapterLabel},
        {"chapterRightButton", &ORVMenu::loadChapterRightButton},
        {"chapterLeftButton", &ORVMenu::loadChapterLeftButton},
        {"languageLabel", &ORVMenu::loadLanguageLabel},
        {"nextLanguageButton", &ORVMenu::loadNextLanguageButton},
        {"bannerImageButton", &ORVMenu::loadBannerImageButton},
        {"shareLabel", &ORVMenu::loadShareLabel},
        {"contactLabel", &ORVMenu::loadContactLabel},
        {"musicLabel", &ORVMenu::loadMusicLabel},
        {"musicOnLabel", &ORVMenu::loadMusicOnLabel},
        {"musicOffLabel", &ORVMenu::loadMusicOffLabel},
        {"selectedMenuItemSprite", &ORVMenu::loadSelectedMenuItemSprite},
        {"toggleMusicSprite", &ORVMenu::loadToggleMusicSprite},
        {"BSOLabel", &ORVMenu::loadBSOLabel},
        {"moreAppsLabel", &ORVMenu::loadMoreAppsLabel},
        {"closeMenuButton", &ORVMenu::loadCloseMenuButton},
        {"chapterImage", &ORVMenu::loadChapterImages},
    };
    static const std::vector<std::pair<std::string, Loader>> configuration = {
        {"selectedMenuItemColorLabel", &ORVMenu::loadSelectedMenuItemColorLabel},
        {"unselectedMenuItemColorLabel", &ORVMenu::loadUnselectedMenuItemColorLabel},
        {"selectedThumbnailColorLabel", &ORVMenu::loadSelectedThumbnailColorLabel},
        {"selectedThumbnailBackgroundSprite", &ORVMenu::loadSelectedThumbnailBackgroundSprite},
        {"spaceBetweenMusicAndToggle", &ORVMenu::loadSpaceBetweenMusicAndToggle},
    };
    auto dispatch = [this](const std::vector<std::pair<std::string, Loader>>& table,
                           const std::string& name) {
        for (const auto& [key, loader] : table)
            if (key == name) (this->*loader)(name);
    };
    // Copies: loaders add touch helpers to these nodes and take configuration nodes away.
    const std::vector<Node*> rootChildren = menuRoot->getChildren();
    for (std::size_t i = 0; i < rootChildren.size(); ++i) {
        if (i == 0) {
            // The first child is the page holder: its children are the controls.
            if (!pageHolder) continue;
            const std::vector<Node*> holderChildren = pageHolder->getChildren();
            for (Node* child : holderChildren) {
                const std::string name = child->getName();
                dispatch(controls, name);
                // The pictures go into the button node, so they can be made once its loader has
                // stored it.
                if (name == "bannerImageButton") loadBannerImages();
            }
            continue;
        }
        dispatch(configuration, rootChildren[i]->getName());
    }
}

void ORVMenu::reportMissingNodes(ORVNodeLookup& lookup) {
    if (!lookup.find(menuRoot, PAGE_HOLDER)) return; // nothing below it can be there either
    lookup.find<Layout>(pageHolder, PLACEHOLDER);
    lookup.find<Widget>(pageHolder, "chapterRightButton");
    lookup.find<Widget>(pageHolder, "chapterLeftButton");
    lookup.find(pageHolder, "bannerImageButton");
    // The on and off labels are required when neither the highlight sprite nor the toggle sprite
    // exists, since their colours then show the state of the music.
    if (!selectedMenuItemSprite && !toggleMusicSprite) {
        lookup.find<Text>(pageHolder, "musicOnLabel");
        lookup.find<Text>(pageHolder, "musicOffLabel");
    }
    if (spaceBetweenMusicAndToggleConfigured) lookup.find<Text>(pageHolder, "musicLabel");
}

// Wires a node so that the end of a touch runs the action. The gate is asked at each touch, not at
// wiring time, so the flags it reads take effect at once. A refused touch is not stopped and can
// still reach other listeners; an accepted one is stopped when `stops` is set.
void ORVMenu::watch(Node* node, bool stops, std::function<bool()> gate, std::function<void()> action) {
    ORVTouch* touch = ORVGestures::createTouch(node);
    if (!touch) return;
    touch->setOnTouchEndedEventListener(
        [gate = std::move(gate), action = std::move(action), stops](Touch*, Event* event) {
            if (gate && !gate()) return;
            if (stops && event) event->stopPropagation();
            action();
        });
}

void ORVMenu::loadBackground(const std::string& name) {
    background = pageHolder->getChildByName(name);
    watch(
        background, false, [] { return false; }, [this] { setBackgroundTouch(); });
}

void ORVMenu::loadChapterLabel(const std::string& name) {
    chapterLabel = pageHolder->getChildByName<Text>(name);
    watch(
        chapterLabel, true, [this] { return controlsActive; }, [this] { setChapterLabelTouch(); });
}

void ORVMenu::loadChapterRightButton(const std::string& name) {
    chapterRightButton = pageHolder->getChildByName<Widget>(name);
    // The second flag is kept by updateChapterButtonsVisibility, so at the last chapter the touch
    // is refused here as well as by the disabled button.
    watch(
        chapterRightButton, false, [this] { return controlsActive && canTouchChapterRightButton; },
        [this] { setChapterRightButtonTouch(); });
}

void ORVMenu::loadChapterLeftButton(const std::string& name) {
    chapterLeftButton = pageHolder->getChildByName<Widget>(name);
    watch(
        chapterLeftButton, false, [this] { return controlsActive && canTouchChapterLeftButton; },
        [this] { setChapterLeftButtonTouch(); });
}

void ORVMenu::loadLanguageLabel(const std::string& name) {
    languageLabel = pageHolder->getChildByName<Text>(name);
    watch(
        languageLabel, true, [this] { return controlsActive && canTouchLanguageLabel; },
        [this] { setLanguageLabelTouch(); });
}

void ORVMenu::loadNextLanguageButton(const std::string& name) {
    nextLanguageButton = pageHolder->getChildByName(name);
    watch(
        nextLanguageButton, false, [this] { return controlsActive; },
        [this] { setNextLanguageButtonTouch(); });
}

void ORVMenu::loadBannerImageButton(const std::string& name) {
    bannerImageButton = pageHolder->getChildByName(name);
    watch(
        bannerImageButton, false, [this] { return controlsActive; }, [this] { setBannerImageButtonTouch(); });
}

void ORVMenu::loadBannerImages() {
    if (!bannerImageButton || !bannerManager) return;
    // Taken in this order from the rotation: the first picture is shown, the second waits beneath
    // it.
    currentBanner = bannerManager->nextImage();
    currentBannerSprite = bannerSprite(currentBanner.getPath());
    currentBannerSprite->setScale(2);
    nextBanner = bannerManager->nextImage();
    nextBannerSprite = bannerSprite(nextBanner.getPath());
    nextBannerSprite->setScale(2);
    // The current one draws over the next one.
    bannerImageButton->addChild(nextBannerSprite, -1);
    // Both have z -1, so the one added later lies on top, and fading it out uncovers the next
    // banner.
    bannerImageButton->addChild(currentBannerSprite, -1);
}

void ORVMenu::loadShareLabel(const std::string& name) {
    shareLabel = pageHolder->getChildByName<Text>(name);
    watch(
        shareLabel, true, [this] { return controlsActive; }, [this] { setShareLabelTouch(); });
}

void ORVMenu::loadContactLabel(const std::string& name) {
    contactLabel = pageHolder->getChildByName<Text>(name);
    watch(
        contactLabel, true, [this] { return controlsActive; }, [this] { setContactLabelTouch(); });
}

void ORVMenu::loadMusicLabel(const std::string& name) {
    musicLabel = pageHolder->getChildByName<Text>(name);
    watch(
        musicLabel, true, [this] { return controlsActive; }, [this] { setMusicLabelTouch(); });
}

void ORVMenu::loadMusicOnLabel(const std::string& name) {
    musicOnLabel = pageHolder->getChildByName<Text>(name);
    watch(
        musicOnLabel, true, [this] { return controlsActive; }, [this] { setMusicOnLabelTouch(); });
}

void ORVMenu::loadMusicOffLabel(const std::string& name) {
    musicOffLabel = pageHolder->getChildByName<Text>(name);
    watch(
        musicOffLabel, true, [this] { return controlsActive; }, [this] { setMusicOffLabelTouch(); });
}

void ORVMenu::loadSelectedMenuItemSprite(const std::string& name) {
    selectedMenuItemSprite = pageHolder->getChildByName(name);
}

void ORVMenu::loadToggleMusicSprite(const std::string& name) {
    toggleMusicSprite = pageHolder->getChildByName(name);
    watch(
        toggleMusicSprite, true, [this] { return controlsActive; }, [this] { setMusicLabelTouch(); });
}

void ORVMenu::loadBSOLabel(const std::string& name) {
    BSOLabel = pageHolder->getChildByName<Text>(name);
    watch(
        BSOLabel, true, [this] { return controlsActive; }, [this] { setBSOLabelTouch(); });
}

void ORVMenu::loadMoreAppsLabel(const std::string& name) {
    moreAppsLabel = pageHolder->getChildByName<Text>(name);
    watch(
        moreAppsLabel, true, [this] { return controlsActive; }, [this] { setBannerImageButtonTouch(); });
}

void ORVMenu::loadCloseMenuButton(const std::string& name) {
    closeMenuButton = pageHolder->getChildByName(name);
    if (!closeMenuButton) return;
    // Copied before the first watch, which may add a touch helper below the button; the loop
    // should wire the button's own parts and not the helper.
    const std::vector<Node*> children = closeMenuButton->getChildren();
    auto close = [this] { setCloseMenuButtonTouch(); };
    // Closing asks canHideMenu and not controlsActive, so a tap during the opening movement is
    // ignored. When one tap reaches both the button and a child, the second finds the flag already
    // cleared by hideMenu.
    auto open = [this] { return canHideMenu; };
    watch(closeMenuButton, true, open, close);
    for (Node* child : children)
        watch(child, true, open, close);
}

// Called on every opening, since the strip is thrown away at the end of each closing. Without the
// placeholder the pointer stays null and the thumbnail methods do nothing.
void ORVMenu::loadThumbnailsScrollView(const std::string& name) {
    Node* placeholder = pageHolder ? pageHolder->getChildByName(name) : nullptr;
    if (!placeholder) return;
    thumbnailsScrollView = ORVScrollView::create();
    if (!thumbnailsScrollView) return;
    thumbnailsScrollView->setContentSize(placeholder->getContentSize());
    // Half the strip's width is the point at which the chosen thumbnail is centred.
    thumbnailsHalfWidth = thumbnailsScrollView->getContentSize().width / 2;
    thumbnailsScrollView->setPosition(Vec2::ZERO);
    placeholder->addChild(thumbnailsScrollView.get());
}

// The label is not shown for its words: its text colour is the setting, so the colour can be
// chosen in the scene file.
void ORVMenu::loadSelectedMenuItemColorLabel(const std::string& name) {
    if (auto* label = menuRoot->getChildByName<Text>(name)) selectedMenuItemColor = label->getTextColor();
}

void ORVMenu::loadUnselectedMenuItemColorLabel(const std::string& name) {
    if (auto* label = menuRoot->getChildByName<Text>(name)) unselectedMenuItemColor = label->getTextColor();
}

void ORVMenu::loadSelectedThumbnailColorLabel(const std::string& name) {
    if (auto* label = menuRoot->getChildByName<Text>(name)) selectedThumbnailColor = label->getTextColor();
}

void ORVMenu::loadSelectedThumbnailBackgroundSprite(const std::string& name) {
    Node* sprite = menuRoot->getChildByName(name);
    if (!sprite) return;
    // A hidden configuration node until it highlights a thumbnail: the menu keeps it from here.
    selectedThumbnailBackgroundSprite = sprite;
    // The menu's own pointer is set before this line. Taking the node from its parent first could
    // free it.
    sprite->removeFromParentAndCleanup(true);
    sprite->setVisible(true);
}

void ORVMenu::loadSpaceBetweenMusicAndToggle(const std::string& name) {
    Node* node = menuRoot->getChildByName(name);
    if (!node) return;
    spaceBetweenMusicAndToggleConfigured = true;
    // The node's scaled width is the setting: 20 wide at a scale of 1.5 gives a space of 30.
    spaceBetweenMusicAndToggle = node->getContentSize().width * node->getScaleX();
}

// Prepares one sprite per chapter as a store of textures and adds two visible ones, front and
// back, between which updateChapterImage fades.
void ORVMenu::loadChapterImages(const std::string& name) {
    chapterImage = pageHolder->getChildByName(name);
    if (!chapterImage) return;
    chapterImagesLoaded = true;
    const std::string& custom = NodeCustomProperty::getCustomProperty(chapterImage);
    const std::string device = model ? model->getDevice() : ORVDevice::getCurrentDevice();
    // Names from the book description and the scene file go into paths only as plain codes.
    const std::string suffix = !custom.empty() && ORVBookModel::isPlainCode(custom) ? custom : device;
    const std::string fallback = "Menu/chapterImages/chapterImage_default.png";
    const int chapters = model ? model->getNumberOfChapters() : 0;
    for (int i = 0; i < chapters; ++i) {
        const std::string chapter = lowerCased(model->nameOfChapter(i));
        Sprite* sprite = nullptr;
        // Chapter "Ch1" with the suffix "ipad" gives
        // "Menu/chapterImages/chapterImage_ch1_ipad.png". A plain custom property on the node
        // takes the place of the device in the suffix.
        if (ORVBookModel::isPlainCode(chapter) && ORVBookModel::isPlainCode(suffix))
            sprite = Sprite::create("Menu/chapterImages/chapterImage_" + chapter + "_" + suffix + ".png");
        if (!sprite) sprite = Sprite::create(fallback);
        // Even an empty sprite is stored: the list is read by chapter number minus one, and a gap
        // would shift the pictures of all later chapters.
        if (!sprite) sprite = Sprite::create();
        sprite->setName(chapter);
        chapterImages.emplace_back(sprite);
    }
    chapterImageFront = Sprite::create(fallback);
    chapterImageBack = Sprite::create(fallback);
    // The fade needs both sprites. With one missing neither is used, and the cleared flag makes
    // updateChapterImage return at once.
    if (!chapterImageFront || !chapterImageBack) {
        chapterImageFront = chapterImageBack = nullptr;
        chapterImagesLoaded = false;
        return;
    }
    // Both fill the node, which has the pictures' size.
    const Size& size = chapterImage->getContentSize();
    chapterImageBack->setPosition(Vec2(size.width / 2, size.height / 2));
    chapterImageFront->setPosition(Vec2(size.width / 2, size.height / 2));
    // The back one is added first and so lies below the front one.
    chapterImage->addChild(chapterImageBack);
    chapterImage->addChild(chapterImageFront);
    updateChapterImage(0);
}

// ---- Touch actions -------------------------------------------------------------------------

void ORVMenu::setBackgroundTouch() {}

namespace {
// A slot without a sound and a menu without an audio manager both stay silent.
void playSlot(ORVAudioManager* audio, FMOD::Sound* sound) {
    if (audio && sound) audio->playFX(sound, 2);
}
} // namespace

void ORVMenu::setChapterLabelTouch() {
    playSlot(audioManager, interfaceSounds[0]);
}

void ORVMenu::setChapterRightButtonTouch() {
    playSlot(audioManager, interfaceSounds[0]);
    changeChapterTo(+1);
}

void ORVMenu::setChapterLeftButtonTouch() {
    playSlot(audioManager, interfaceSounds[0]);
    changeChapterTo(-1);
}

void ORVMenu::setLanguageLabelTouch() {
    playSlot(audioManager, interfaceSounds[1]);
    setNextLanguage();
}

void ORVMenu::setNextLanguageButtonTouch() {
    playSlot(audioManager, interfaceSounds[1]);
    setNextLanguage();
}

void ORVMenu::openLink(const std::string& link) const {
    // The opener takes only http and https links and starts no shell; an empty link opens nothing.
    if (!link.empty()) Application::openURL(link);
}

void ORVMenu::setBannerImageButtonTouch() {
    playSlot(audioManager, interfaceSounds[2]);
    // currentBanner changes in the same step as the picture, so the link belongs to the banner on
    // show, also while it is fading.
    openLink(currentBanner.getLink());
}

void ORVMenu::setShareLabelTouch() {
    playSlot(audioManager, interfaceSounds[3]);
    ORVEmail::sendSocialShareEmail();
}

void ORVMenu::setContactLabelTouch() {
    playSlot(audioManager, interfaceSounds[3]);
    ORVEmail::sendEmailTo(sharedConstants.supportEmail);
}

void ORVMenu::setMusicLabelTouch() {
    toggleMusic(true);
}

// The on and off labels do not each set a fixed state; a tap on either flips the current one, as a
// tap on the music label does.
void ORVMenu::setMusicOnLabelTouch() {
    toggleMusic(true);
}

void ORVMenu::setMusicOffLabelTouch() {
    toggleMusic(true);
}

void ORVMenu::setBSOLabelTouch() {
    playSlot(audioManager, interfaceSounds[3]);
}

void ORVMenu::setCloseMenuButtonTouch() {
    playSlot(audioManager, interfaceSounds[6]);
    hideMenu();
}

// ---- Opening -------------------------------------------------------------------------------

void ORVMenu::showMenu() {
    if (!pageHolder) {
        log("ORVMenu: no menu to show");
        return;
    }
    if (!canShowMenu) return;
    if (!isRunning()) {
        // Its actions would wait for a scene that never comes: the menu would stay half open.
        log("ORVMenu: not in the running scene; the menu does not open");
        return;
    }
    pageHolder->setVisible(true);
    // The strip must exist before showMenuMainLogic fills it.
    loadThumbnailsScrollView(PLACEHOLDER);
    // From here until the menu button is back in place a second opening is refused. The controls
    // work at once, while closing waits until the panel has arrived.
    canShowMenu = false;
    controlsActive = true;
    // Comes before the thumbnails are chosen: it records the page the menu opened on, which the
    // selection below starts from.
    showMenuManagerLogic();
    showMenuAudioLogic();
    showMenuMainLogic();
    menuButtonHideAnimationStart();
    pageControlsHideAnimationStart();
    updateChapterImage(0);
}

void ORVMenu::showMenuManagerLogic() {
    if (manager) {
        // Swiping and turning stay blocked until menuButtonShowAnimationEnded, so the page cannot
        // change under the open panel.
        manager->setCanSwipe(false);
        manager->setCanTurnPage(false);
    }
    if (!model) return;
    // Two sets of values: the opening ones stay fixed while the menu is open, the selected ones
    // follow the reader. Their difference at closing decides what happens.
    openingLanguage = selectedLanguage = model->getLanguage();
    openingChapter = selectedChapter = model->getCurrentChapter();
    openingChapterName = selectedChapterName = model->getCurrentChapterName();
    openingPage = selectedPage = model->getCurrentPage();
    // For a language the book does not list this is -1, and the next tap then moves to index 0.
    selectedLanguageIndex = model->getLanguagePosition(selectedLanguage);
}

void ORVMenu::showMenuAudioLogic() {
    if (audioManager) {
        audioManager->pauseAllFX();
        // A tenth of the current volume, for instance 0.08 from 0.8, kept for muteMusic when the
        // reader switches the music. While the music is muted the value from before is left as it
        // is.
        if (!audioManager->isMusicMuted()) menuMusicVolume = 0.1f * audioManager->getMusicVolume();
    }
    UserDefault::getInstance()->setBoolForKey("playingFX", false);
    // Sets the target alone; the fade itself is driven from update, which the next line starts.
    musicFadeTarget = 0.1f;
    scheduleUpdate();
}

void ORVMenu::showMenuMainLogic() {
    // Building the strip also sets the thumbnail width, which the selection on the next line needs
    // to work out the scroll position.
    createThumbnails();
    selectThumbnailLogic(selectedPage - 1, true);
    updateChapterButtonsVisibility();
    updateLanguageForLabels();
    // With false this shows the current state of the music without changing it.
    toggleMusic(false);
    if (manager) controlNodesRecursively(manager->currentPageNode, true);
    controlScenePhysics(true);
    // Last, after the page is paused: the backdrop becomes a child of the page, and pausing
    // afterwards would freeze its fade-in at zero opacity.
    createBlur();
}

void ORVMenu::menuButtonHideAnimationStart() {
    // The action runs on a button that belongs to the page controls and not to the menu, so it may
    // end after the menu is gone. The weak pointer turns the callback into nothing then.
    WeakPtr<ORVMenu> self(this);
    auto ended = CallFunc::create([self] {
        if (ORVMenu* menu = self.get()) menu->menuButtonHideAnimationEnded();
    });
    Button* button = manager && manager->pageControls ? manager->pageControls->menuButton : nullptr;
    if (button)
        button->runAction(Sequence::create(
            {eased(MoveBy::create(menuButtonHideDuration, -menuButtonDisplacement)), ended}));
    else // no page controls (the campaign page): the panel still waits for the button's time
        runAction(Sequence::create({DelayTime::create(menuButtonHideDuration), ended}));
}

void ORVMenu::pageControlsHideAnimationStart() {
    ORVPageControls* controls = manager ? manager->pageControls : nullptr;
    if (!controls) return;
    if (Button* left = controls->leftButton) {
        // The movement and the rotation are separate actions and so run at the same time. The
        // right arrow moves the opposite way, so the two leave on opposite sides.
        left->runAction(eased(MoveBy::create(pageControlsHideDuration, -pageControlsDisplacement)));
        left->runAction(eased(RotateTo::create(pageControlsHideDuration, pageControlsRotation)));
    }
    if (Button* right = controls->rightButton) {
        right->runAction(eased(MoveBy::create(pageControlsHideDuration, pageControlsDisplacement)));
        right->runAction(eased(RotateTo::create(pageControlsHideDuration, pageControlsRotation)));
    }
}

void ORVMenu::menuButtonHideAnimationEnded() {
    showMenuAnimationStart();
}

void ORVMenu::showMenuAnimationStart() {
    if (!pageHolder) return;
    // Starts once the menu button has left. The callback can use `this` directly because the
    // holder is a node of the menu itself.
    pageHolder->runAction(Sequence::create({eased(MoveBy::create(showMenuDuration, holderDisplacement)),
                                            CallFunc::create([this] { showMenuAnimationEnded(); })}));
}

void ORVMenu::showMenuAnimationEnded() {
    // The banner rotation restarts itself, so it is begun only when nothing runs on the sprite; a
    // second sequence would fade it twice over.
    if (currentBannerSprite && currentBannerSprite->getNumberOfRunningActions() == 0) changeBannerImage();
    // Set once the panel stands still. Closing earlier would run two movements on the holder at
    // the same time.
    canHideMenu = true;
}

// ---- Closing -------------------------------------------------------------------------------

void ORVMenu::hideMenu() {
    // The two flags are cleared before anything else, so a second tap during the closing does
    // nothing.
    if (!canHideMenu) return;
    canHideMenu = false;
    controlsActive = false;
    hideMenuAudioLogic();
    hideMenuMainLogic();
    hideMenuAnimationStart();
}

void ORVMenu::hideMenuAudioLogic() {
    // update keeps running during the closing movement and leads the music back to full level;
    // hideMenuAnimationEnded stops it.
    musicFadeTarget = 1.0f;
}

void ORVMenu::hideMenuMainLogic() {
    if (blurSprite) blurSprite->runAction(FadeOut::create(hideMenuDuration));
    // Ends the rotation, which would otherwise go on starting itself behind the closed panel. The
    // next opening begins it again.
    if (currentBannerSprite) currentBannerSprite->stopAllActions();
    // Taken once here: the end of the closing reloads the page by this same decision.
    languageChanged = selectedLanguage != openingLanguage;
    // The model receives the language here, before the jump or the reload builds a page. Until now
    // the choice showed in the menu's labels alone.
    if (languageChanged && model) model->setLanguage(selectedLanguage);
}

void ORVMenu::hideMenuAnimationStart() {
    if (!pageHolder) return;
    // Moves to the stored position and not by a distance, so the panel ends exactly where it
    // rested before the opening.
    pageHolder->runAction(Sequence::create({eased(MoveTo::create(hideMenuDuration, pageHolderPosition)),
                                            CallFunc::create([this] { hideMenuAnimationEnded(); })}));
}

void ORVMenu::hideMenuAnimationEnded() {
    if (pageHolder) pageHolder->setVisible(false);
    // The strip goes and is built anew at the next opening for the chapter current then.
    if (thumbnailsScrollView) thumbnailsScrollView->removeFromParentAndCleanup(true);
    thumbnailsScrollView = nullptr;
    // The highlight sits inside one of the removed thumbnails. It is detached so that it can be
    // added to a new one later.
    if (selectedThumbnailBackgroundSprite)
        selectedThumbnailBackgroundSprite->removeFromParentAndCleanup(true);
    selectedThumbnailFrame = nullptr;
    if (audioManager) audioManager->resumeAllFX();
    UserDefault::getInstance()->setBoolForKey("playingFX", true);
    unscheduleUpdate();
    // The button and the arrows start back before the jump, because turnToPage replaces the page
    // controls and these actions belong to the ones still on screen.
    menuButtonShowAnimationStart();
    pageControlsShowAnimationStart();
    turnToPageLogic();
    // After the jump, so with both a new page and a new language it is the chosen page that is
    // built again.
    if (languageChanged && manager) manager->forcePageReload();
    runHideMenuAnimationEndedListener();
}

void ORVMenu::turnToPageLogic() {
    // Back on the page the menu opened on: nothing is loaded and the paused page runs on. In the
    // other case the old page stays paused, since it is being left.
    if (selectedChapter == openingChapter && selectedPage == openingPage) {
        if (manager) controlNodesRecursively(manager->currentPageNode, false);
        controlScenePhysics(false);
        return;
    }
    // An earlier chapter counts as back even with a higher page: from chapter 3, page 2 to chapter
    // 2, page 5 gives direction 1. Pages are compared only within one chapter.
    const bool back =
        selectedChapter < openingChapter || (selectedChapter == openingChapter && selectedPage < openingPage);
    if (manager) manager->turnToPage(selectedPage, selectedChapter, back ? 1 : 0);
}

Node* ORVMenu::menuButtonOrStandIn() const {
    if (manager && manager->pageControls && manager->pageControls->menuButton)
        return manager->pageControls->menuButton;
    // The scene being left outlives the button's return even when the closing jumps; the overlay
    // does not (it moves into the next scene and its actions stop).
    if (manager && manager->getCurrentScene()) return manager->getCurrentScene();
    return const_cast<ORVMenu*>(this);
}

void ORVMenu::menuButtonShowAnimationStart() {
    WeakPtr<ORVMenu> self(this);
    auto ended = CallFunc::create([self] {
        if (ORVMenu* menu = self.get()) menu->menuButtonShowAnimationEnded();
    });
    Node* target = menuButtonOrStandIn();
    if (manager && manager->pageControls && target == manager->pageControls->menuButton)
        target->runAction(
            Sequence::create({eased(MoveBy::create(menuButtonShowDuration, menuButtonDisplacement)), ended}));
    else
        target->runAction(Sequence::create({DelayTime::create(menuButtonShowDuration), ended}));
}

void ORVMenu::pageControlsShowAnimationStart() {
    ORVPageControls* controls = manager ? manager->pageControls : nullptr;
    if (!controls) return;
    if (Button* left = controls->leftButton) {
        // The opposite displacement to the hiding, and a turn to 0, so the arrows end where they
        // started.
        left->runAction(eased(MoveBy::create(pageControlsShowDuration, pageControlsDisplacement)));
        left->runAction(eased(RotateTo::create(pageControlsShowDuration, 0)));
    }
    if (Button* right = controls->rightButton) {
        right->runAction(eased(MoveBy::create(pageControlsShowDuration, -pageControlsDisplacement)));
        right->runAction(eased(RotateTo::create(pageControlsShowDuration, 0)));
    }
}

void ORVMenu::menuButtonShowAnimationEnded() {
    // The end of the whole chain: opening, swiping and turning are allowed again together.
    canShowMenu = true;
    if (manager) {
        manager->setCanSwipe(true);
        manager->setCanTurnPage(true);
    }
    // The backdrop has had its fade during the closing. Dropping it with both screenshots frees
    // their textures until the next opening.
    if (blurSprite) blurSprite->removeFromParentAndCleanup(true);
    blurSprite = nullptr;
    screenshotTexture = nullptr;
    reducedScreenshotTexture = nullptr;
}

// ---- Controls ------------------------------------------------------------------------------

std::string ORVMenu::labelText(const std::string& key) const {
    // The texts are nested by key and then by language. The selected language is used, not the
    // model's, so the labels change as soon as the reader taps, before the model is told. A
    // missing entry gives an empty text.
    auto entry = labelStrings.find(key);
    if (entry == labelStrings.end() || entry->second.getType() != Value::Type::MAP) return {};
    const ValueMap& texts = entry->second.asValueMap();
    auto text = texts.find(selectedLanguage);
    return text != texts.end() && text->second.getType() == Value::Type::STRING ? text->second.asString()
                                                                                : std::string();
}

void ORVMenu::setLabel(Text* label, const std::string& key) {
    if (label) label->setString(labelText(key));
}

void ORVMenu::updateLanguageForLabels() {
    // The chapter's name itself is the key of its title.
    setLabel(chapterLabel, selectedChapterName);
    setLabel(languageLabel, "languages");
    setLabel(BSOLabel, "ost");
    setLabel(musicLabel, "music");
    setLabel(shareLabel, "share");
    setLabel(contactLabel, "contact");
    setLabel(moreAppsLabel, "moreApps");
    // The rest places the music controls by the widths of the labels, so it has to follow the new
    // texts. Scene files without the configuration node keep their own positions.
    if (!spaceBetweenMusicAndToggleConfigured) return;
    if (spaceBetweenMusicAndToggle == 0)
        log("ORVMenu: the space between music and toggle is 0; \"spaceBetweenMusicAndToggle\" may be missing "
            "from the menu scene");
    // A label at x 100, 60 wide, with a space of 20 puts the next control at 180. If the on label
    // is 40 wide, the off label follows at 220.
    const float afterMusic = musicLabel ? musicLabel->getPositionX() + musicLabel->getContentSize().width +
                                              spaceBetweenMusicAndToggle
                                        : 0;
    if (musicOnLabel && musicLabel) musicOnLabel->setPositionX(afterMusic);
    if (musicOffLabel && musicOnLabel)
        musicOffLabel->setPosition(Vec2(musicOnLabel->getPositionX() + musicOnLabel->getContentSize().width,
                                        musicOnLabel->getPositionY()));
    if (selectedMenuItemSprite) {
        // Without an audio manager the model's stored option answers; with neither, the music
        // counts as not muted.
        const bool muted =
            audioManager ? audioManager->isMusicMuted() : model && !model->getOptIsMusicEnabled();
        // The on and off labels have just moved, so the highlight is set on the right one again.
        placeMusicHighlight(muted ? musicOffLabel : musicOnLabel);
    }
    if (toggleMusicSprite && musicLabel) toggleMusicSprite->setPositionX(afterMusic);
}

void ORVMenu::updateChapterButtonsVisibility() {
    const int chapters = model ? model->getNumberOfChapters() : 0;
    if (chapterRightButton) {
        // In a book of 5 chapters the right button is off at chapter 5 and the left one at chapter
        // 1. The flags copy the result for the touch gates.
        chapterRightButton->setEnabled(selectedChapter != chapters);
        canTouchChapterRightButton = chapterRightButton->isEnabled();
    }
    if (chapterLeftButton) {
        chapterLeftButton->setEnabled(selectedChapter != 1);
        canTouchChapterLeftButton = chapterLeftButton->isEnabled();
    }
}

void ORVMenu::changeChapterTo(int delta) {
    if (!model) return;
    const int chapter = selectedChapter + delta;
    // The range is checked again here, so a step past either end leaves the selection as it was.
    if (chapter < 1 || chapter > model->getNumberOfChapters()) return;
    selectedChapter = chapter;
    selectedPage = 1;
    // The chapter and its first page in one write.
    model->setCurrentPosition(selectedChapter, 1);
    // Read back from the model, so it has to follow the write of the new position.
    selectedChapterName = model->getCurrentChapterName();
    selectThumbnailLogic(0, false);
    updateLanguageForLabels();
    // Builds the strip from the model's chapter name and page count, which are those of the new
    // chapter by now.
    createThumbnails();
    updateChapterButtonsVisibility();
    updateChapterImage(delta);
}

void ORVMenu::setNextLanguage() {
    if (!model) return;
    const ValueVector& languages = model->getLanguages();
    if (languages.empty()) return;
    // Wraps round: with three languages, index 2 goes to 0. The empty list was refused above, as
    // the remainder by zero is undefined.
    selectedLanguageIndex = (selectedLanguageIndex + 1) % static_cast<int>(languages.size());
    selectedLanguage = languages[static_cast<std::size_t>(selectedLanguageIndex)].asString();
    updateLanguageForLabels();
}

void ORVMenu::toggleMusic(bool pressed) {
    playSlot(audioManager, interfaceSounds[4]);
    // Read before muteMusic is called, because the display below is derived from the state before
    // the tap.
    const bool muted = audioManager ? audioManager->isMusicMuted() : model && !model->getOptIsMusicEnabled();
    if (pressed) {
        // A press shows the opposite of the state just read; the call without a press shows the
        // state itself.
        muted ? selectONMusic() : selectOFFMusic();
        if (audioManager) audioManager->muteMusic(menuMusicVolume, false);
    } else {
        muted ? selectOFFMusic() : selectONMusic();
    }
}

void ORVMenu::placeMusicHighlight(Text* label) {
    if (!selectedMenuItemSprite || !label) return;
    // The anchor point is copied with the position, so the two nodes coincide whatever anchor the
    // label has.
    selectedMenuItemSprite->setAnchorPoint(label->getAnchorPoint());
    selectedMenuItemSprite->setPosition(label->getPosition());
}

void ORVMenu::selectONMusic() {
    // Scene files can show the state in three ways, tried in this order: a highlight that moves
    // between the labels, a toggle sprite, or the colours of the two labels.
    if (selectedMenuItemSprite) {
        placeMusicHighlight(musicOnLabel);
    } else if (toggleMusicSprite) {
        // The toggle's first child marks the music as off: it is transparent here and opaque in
        // selectOFFMusic.
        if (!toggleMusicSprite->getChildren().empty())
            toggleMusicSprite->getChildren().front()->setOpacity(0);
    } else {
        if (musicOnLabel) musicOnLabel->setTextColor(selectedMenuItemColor);
        if (musicOffLabel) musicOffLabel->setTextColor(unselectedMenuItemColor);
    }
}

void ORVMenu::selectOFFMusic() {
    if (selectedMenuItemSprite) {
        placeMusicHighlight(musicOffLabel);
    } else if (toggleMusicSprite) {
        if (!toggleMusicSprite->getChildren().empty())
            toggleMusicSprite->getChildren().front()->setOpacity(255);
    } else {
        if (musicOnLabel) musicOnLabel->setTextColor(unselectedMenuItemColor);
        if (musicOffLabel) musicOffLabel->setTextColor(selectedMenuItemColor);
    }
}

// ---- Thumbnail strip -----------------------------------------------------------------------

void ORVMenu::createThumbnails() {
    if (!thumbnailsScrollView) return;
    setThumbnailsProperties();
    generateThumbnails();
}

void ORVMenu::setThumbnailsProperties() {
    thumbnailsScrollView->removeAllChildren();
    // The drawn frame was a child of one of the thumbnails just removed, so the pointer must not
    // be used again.
    selectedThumbnailFrame = nullptr;
    thumbnailsScrollView->setBounceEnabled(true);
    thumbnailsScrollView->setTouchEnabled(true);
}

void ORVMenu::generateThumbnails() {
    if (!model) return;
    const float height = thumbnailsScrollView->getContentSize().height;
    const std::string chapter = lowerCased(model->getCurrentChapterName());
    const std::string& device = model->getDevice();
    const bool plain = ORVBookModel::isPlainCode(chapter) && ORVBookModel::isPlainCode(device);
    const int pages = model->getCurrentChapterTotalPages();
    float x = 0;
    for (int i = 0; i < pages; ++i) {
        Layout* cell = Layout::create();
        cell->setTouchEnabled(false);
        cell->setAnchorPoint(Vec2(0.5f, 0.5f));
        // x is the centre of the cell; the first one stands at 0 and the following ones one step
        // further each.
        cell->setPosition(Vec2(x, height / 2));
        Button* thumbnail = Button::create(plain ? "Menu/Miniaturas/mini_" + chapter + "_p" +
                                                       mstd::to_string(i + 1) + "_" + device + ".jpg"
                                                 : "");
        // A width of 0 shows that the picture was not loaded; the device's default thumbnail takes
        // its place.
        if (thumbnail->getContentSize().width == 0)
            thumbnail->loadTextureNormal("Menu/Miniaturas/mini_default_" + device + ".jpg");
        if (thumbnailsScale == 0) {
            // Once, from the first thumbnail ever built: the highlight fills the strip's height.
            const Node* frame = selectedThumbnailBackgroundSprite.get();
            const float frameHeight = frame ? frame->getContentSize().height * frame->getScaleY()
                                            : thumbnail->getContentSize().height + 2 * thumbnailMargin;
            // Example: a strip 200 high and a thumbnail 230 high with a margin of 10 need 250,
            // which gives a scale of 0.8. The test avoids a division by zero and leaves the scale
            // to be found at the next thumbnail.
            if (frameHeight > 0) thumbnailsScale = height / frameHeight;
        }
        createPageNumberInThumbnail(thumbnail, i);
        thumbnail->setAnchorPoint(Vec2(0.5f, 0.5f));
        thumbnail->setZoomScale(0);
        thumbnail->setScale(thumbnailsScale);
        // The width as drawn: 150 at a scale of 0.8 gives 120. With a spacing of 10 the centres
        // then lie at 0, 130 and 260.
        thumbnailWidth = thumbnail->getContentSize().width * thumbnail->getScaleX();
        setThumbnailListener(thumbnail, i);
        x += thumbnailWidth + thumbnailSpacing;
        cell->addChild(thumbnail);
        thumbnailsScrollView->addChild(cell);
    }
    if (pages > 0) x -= thumbnailWidth + thumbnailSpacing; // the centre of the last thumbnail
    // The strip's own width plus the distance from the first centre to the last: 1000 + 260 = 1260
    // for three thumbnails.
    thumbnailsInnerWidth = thumbnailsScrollView->getContentSize().width + x;
    thumbnailsScrollView->setInnerContainerSize(Size(thumbnailsInnerWidth, height));
    // Comes after the new size is set, as the scroll position is bounded by it.
    thumbnailsScrollView->scrollToLeft(0, autoscrollAttenuated);
    selectThumbnail();
}

void ORVMenu::createPageNumberInThumbnail(Button*, int) {}

void ORVMenu::setThumbnailListener(Button* thumbnail, int index) {
    thumbnail->addTouchEventListener([this, index](Ref*, Widget::TouchEventType type) {
        // The strip can still receive touches while the panel closes; controlsActive is false by
        // then and they are ignored.
        if (type != Widget::TouchEventType::ENDED || !controlsActive) return;
        if (index == selectedThumbnailIndex) {
            // The chosen page again: close (and turn to it, unless the menu opened on it).
            hideMenu();
            return;
        }
        selectThumbnailLogic(index, false);
        // One highlight node moves between the thumbnails, so it leaves the old one before
        // selectThumbnail adds it to the new one. A drawn frame is thrown away and made again.
        if (selectedThumbnailBackgroundSprite)
            selectedThumbnailBackgroundSprite->removeFromParentAndCleanup(true);
        if (DrawNode* frame = selectedThumbnailFrame.get()) frame->removeFromParentAndCleanup(true);
        selectedThumbnailFrame = nullptr;
        selectThumbnail();
        playSlot(audioManager, interfaceSounds[5]);
    });
}

void ORVMenu::selectThumbnailLogic(int index, bool immediate) {
    // Thumbnails count from 0 and pages from 1: index 4 is page 5.
    selectedPage = index + 1;
    selectedThumbnailIndex = index;
    // Stored at once; the opening chooses the page already stored, which needs no settings write.
    if (model && model->getCurrentPage() != index + 1) model->setCurrentPage(index + 1);
    // A chapter without pages, or a page beyond its count, has no thumbnail to centre.
    if (!thumbnailsScrollView || index < 0 ||
        index >= static_cast<int>(thumbnailsScrollView->getChildrenCount()))
        return;
    // Must come before the time is read on the next line. On opening the time is 0 whatever this
    // works out.
    if (autoscrollTimeFromTouch) setAutoscrollDisplacementTimeLogic();
    const float time = immediate ? 0 : autoscrollDisplacementTime;
    // Moves the container until the chosen centre lies in the middle of the strip. With a half
    // width of 500 and steps of 130, index 2 gives 500 - 260 = 240, and the thumbnail at 260
    // inside the container appears at 500.
    thumbnailsScrollView->startAutoScrollToDestination(
        Vec2(thumbnailsHalfWidth - static_cast<float>(index) * (thumbnailWidth + thumbnailSpacing), 0), time,
        autoscrollAttenuated);
}

void ORVMenu::setAutoscrollDisplacementTimeLogic() {
    // A half width of 0 would be divided by below.
    if (!thumbnailsScrollView || thumbnailsHalfWidth <= 0) return;
    // The touch's screen x: the strip starts at the screen's left edge.
    const float x = thumbnailsScrollView->getTouchBeganPosition().x;
    const float h = thumbnailsHalfWidth;
    // The share is 1 in the middle and falls to 0 at both edges. With h = 500, a touch at 400
    // gives 0.8 and one at 700 gives 1 - 200 / 500 = 0.6.
    const float share = x < h ? x / h : 1.0f - (x - h) / h;
    // At least half the base time is used: a touch at 100 has the share 0.2 and is raised to 0.5.
    setAutoscrollDisplacementTime(autoscrollBaseTime * std::max(0.5f, share));
}

void ORVMenu::selectThumbnail() {
    if (!thumbnailsScrollView) return;
    const int index = selectedPage - 1;
    const std::vector<Node*>& cells = thumbnailsScrollView->getChildren();
    // A page outside the strip, as in a chapter without pages, gets no highlight.
    if (index < 0 || index >= static_cast<int>(cells.size())) return;
    Button* thumbnail = nullptr;
    for (Node* child : cells[static_cast<std::size_t>(index)]->getChildren())
        if ((thumbnail = dynamic_cast<Button*>(child))) break;
    if (!thumbnail) return;
    const Size& size = thumbnail->getContentSize();
    // Behind the thumbnail's own picture, in its unscaled space.
    const int behind = thumbnail->getLocalZOrder() - 1;
    if (Node* frame = selectedThumbnailBackgroundSprite.get()) {
        // After a rebuild of the strip the highlight may still have a parent, and it must have
        // none when it is added.
        frame->removeFromParentAndCleanup(true);
        frame->setPosition(Vec2(size.width / 2, size.height / 2));
        thumbnail->addChild(frame, behind);
        return;
    }
    DrawNode* frame = DrawNode::create();
    // A thumbnail of 200 by 230 with a margin of 10 gets a rectangle from (-10, -10) to (210,
    // 240). Its height of 250 is the one from which generateThumbnails works out the scale.
    frame->drawSolidRect(Vec2(-thumbnailMargin, -thumbnailMargin),
                         Vec2(size.width + thumbnailMargin, size.height + thumbnailMargin),
                         Color4F(selectedThumbnailColor));
    thumbnail->addChild(frame, behind);
    // Kept so that the next choice can remove this frame from its thumbnail.
    selectedThumbnailFrame = frame;
}

// Fades from the picture of the chapter left to that of the current one. The model must already
// hold the new chapter, and delta is the step that led there: +1 from chapter 2 means current 3
// and previous 2; 0 shows one picture in both sprites.
void ORVMenu::updateChapterImage(int delta) {
    if (!chapterImagesLoaded || !chapterImageFront || !chapterImageBack || !model || chapterImages.empty())
        return;
    const int count = static_cast<int>(chapterImages.size());
    const int current = model->getCurrentChapter();
    // A chapter outside the prepared list would read past its end.
    if (current < 1 || current > count) return;
    // The chapter shown before the change; the current one when that lies outside the book.
    int previous = current - delta;
    if (previous < 1 || previous > count) previous = current;
    Texture2D* before = chapterImages[static_cast<std::size_t>(previous - 1)]->getTexture();
    Texture2D* after = chapterImages[static_cast<std::size_t>(current - 1)]->getTexture();
    chapterImageFront->setTexture(before);
    chapterImageBack->setTexture(after);
    // The first picture's rectangle serves them all, so the chapter pictures need to have the same
    // size.
    const Rect rect = chapterImages.front()->getTextureRect();
    chapterImageFront->setTextureRect(rect);
    chapterImageBack->setTextureRect(rect);
    // On a quick second change the old fade is stopped, or its callback would swap the texture in
    // the middle of the new one.
    chapterImageFront->stopAllActions();
    chapterImageFront->setOpacity(255);
    Sprite* front = chapterImageFront;
    Sprite* back = chapterImageBack;
    // The front, showing the old picture, fades away over the new one. It then takes the new
    // texture but stays transparent until the next call makes it opaque again.
    front->runAction(
        Sequence::create({FadeOut::create(chapterImageFadeDuration),
                          CallFunc::create([front, back] { front->setTexture(back->getTexture()); })}));
}

// ---- Backdrop ------------------------------------------------------------------------------

void ORVMenu::createBlur() {
    blurSprite = nullptr;
    // Each stage uses the result of the one before and returns when that is null, so a failure at
    // any point leaves the menu without a backdrop but working.
    takeScreenshot();
    processScreenshot();
    makeBlurFromScreenshot();
    normalizeBlurSprite();
    addBlurSprite();
}

void ORVMenu::takeScreenshot() {
    screenshotTexture = nullptr;
    Node* page = manager ? manager->currentPageNode : nullptr;
    if (!page) return; // the empty start-up scene: nothing to blur
    const Size visible = Director::getInstance()->getVisibleSize();
    screenshotTexture =
        RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height),
                              screenshotPixelFormat, screenshotDepthStencilFormat);
    if (!screenshotTexture) return;
    screenshotTexture->begin();
    // Only the page's tree is drawn, so neither the page controls nor the menu appear in the
    // picture.
    screenshotTexture->visitInto(page);
    screenshotTexture->end();
}

void ORVMenu::processScreenshot() {
    reducedScreenshotTexture = nullptr;
    if (!screenshotTexture) return;
    Sprite* shot = screenshotTexture->getSprite();
    // Drawing the picture small leaves fewer pixels to blur. With a factor of 4, a screen of 1024
    // by 768 becomes 256 by 192.
    shot->setScale(1.0f / blurDownscale);
    // Anchored and placed at the lower-left corner, so the reduced picture fills the small texture
    // exactly.
    shot->setAnchorPoint(Vec2::ZERO);
    shot->setPosition(Vec2::ZERO);
    const Size visible = Director::getInstance()->getVisibleSize();
    reducedScreenshotTexture = RenderTexture::create(static_cast<int>(visible.width / blurDownscale),
                                                     static_cast<int>(visible.height / blurDownscale),
                                                     screenshotPixelFormat, screenshotDepthStencilFormat);
    if (!reducedScreenshotTexture) return;
    reducedScreenshotTexture->begin();
    reducedScreenshotTexture->visitInto(shot);
    reducedScreenshotTexture->end();
}

void ORVMenu::makeBlurFromScreenshot() {
    blurSprite = nullptr;
    if (!reducedScreenshotTexture) return;
    RenderTexture* blurred = TextureBlur::create(reducedScreenshotTexture->getTexture(), 64, 1);
    // Without a blur the menu opens without a backdrop.
    if (blurred) blurSprite = Sprite::createWithTexture(blurred->getTexture());
}

void ORVMenu::normalizeBlurSprite() {
    if (!blurSprite) return;
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    // Enlarges by the factor the screenshot was reduced by: 256 by 4 is 1024 again, the full
    // width.
    blurSprite->setScale(blurDownscale);
    blurSprite->setName("blurImage");
    blurSprite->setPosition(director->getVisibleOrigin() + Vec2(visible.width / 2, visible.height / 2));
    // Starts transparent, because addBlurSprite fades it in while the menu opens.
    blurSprite->setOpacity(0);
}

void ORVMenu::addBlurSprite() {
    Node* page = manager ? manager->currentPageNode : nullptr;
    if (!blurSprite || !page) return;
    // Above every child of the page (which draws by local z): below only the controls and the menu.
    int top = 0;
    // Starting from 0, children at z 0, 3 and 7 give 7, and the backdrop goes to 8.
    for (Node* child : page->getChildren())
        top = std::max(top, child->getLocalZOrder());
    page->addChild(blurSprite.get(), top + 1);
    // Runs although the page under it is paused.
    blurSprite->runAction(FadeIn::create(showMenuDuration));
}

// ---- Banners -------------------------------------------------------------------------------

void ORVMenu::changeBannerImage() {
    if (!currentBannerSprite) return;
    // Waits, fades the upper banner and hands over to onBannerChangeImageFinished, which calls
    // this again. The loop ends when hideMenuMainLogic stops the sprite's actions.
    currentBannerSprite->runAction(
        Sequence::create({DelayTime::create(bannerShowDuration), FadeOut::create(bannerFadeDuration),
                          CallFunc::create([this] { onBannerChangeImageFinished(); })}));
}

void ORVMenu::onBannerChangeImageFinished() {
    if (!currentBannerSprite || !nextBannerSprite || !bannerManager) return;
    // Done while the upper sprite is transparent: it takes the picture already visible beneath it
    // and becomes opaque, so the reader sees no jump. After that the lower one can receive the
    // following banner unseen.
    currentBannerSprite->setTexture(nextBannerSprite->getTexture());
    fullTextureRect(currentBannerSprite);
    currentBannerSprite->setOpacity(255);
    // The link moves on with the picture, and it must be taken over before nextBanner is
    // overwritten.
    currentBanner = nextBanner;
    nextBanner = bannerManager->nextImage();
    showBannerPicture(nextBannerSprite, nextBanner.getPath());
    changeBannerImage();
}

// ---- Pausing and music ---------------------------------------------------------------------

void ORVMenu::controlScenePhysics(bool pause) {
    Scene* scene = manager ? manager->getCurrentScene() : nullptr;
    // A speed of 0 holds the simulation still while keeping its bodies; a scene without a physics
    // world has nothing to stop.
    if (PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr)
        world->setSpeed(pause ? 0.0f : 1.0f);
}

// Pauses or resumes a node together with everything below it. Each node is addressed by itself,
// since the walk does not rely on a parent's pause reaching its children.
void ORVMenu::controlNodesRecursively(Node* node, bool pause) {
    if (!node) return;
    // A mask's stencil is not among its children: it freezes with them.
    if (auto* mask = dynamic_cast<ORVMask*>(node))
        if (mask->clippingNode && mask->clippingNode->getStencil())
            controlNodesRecursively(mask->clippingNode->getStencil(), pause);
    pause ? node->pause() : node->resume();
    for (Node* child : node->getChildren())
        controlNodesRecursively(child, pause);
}

void ORVMenu::update(float dt) {
    updateFadeMusic(dt);
}

void ORVMenu::updateFadeMusic(float dt) {
    // Music at volume 0 is not faded below, so opening or closing the menu does not bring it back.
    if (!audioManager) return;
    // Asked every frame, so the fade follows the target as the closing changes it.
    if (audioManager->getMusicVolume() > 0)
        audioManager->fadeMusicToVolumeWithDuration(musicFadeTarget, musicFadeDuration);
    // The page is paused: nothing else advances the audio now.
    audioManager->update(dt);
}

// ---- The hide-ended hook -------------------------------------------------------------------

void ORVMenu::setOnHideMenuAnimationEndedEventListener(std::function<void()> listener, const void* owner) {
    // There is one place for a listener: a new one replaces the old. The owner serves as a key for
    // the removal and is not called.
    hideMenuAnimationEndedListener = std::move(listener);
    hideMenuAnimationEndedOwner = owner;
}

void ORVMenu::removeOnHideMenuAnimationEndedEventListener(const void* owner) {
    // An owner that has since been replaced cannot remove its successor's listener. A null owner
    // clears whatever is set.
    if (owner && owner != hideMenuAnimationEndedOwner) return;
    hideMenuAnimationEndedListener = nullptr;
    hideMenuAnimationEndedOwner = nullptr;
}

void ORVMenu::runHideMenuAnimationEndedListener() {
    // A copy: the listener may replace or clear itself while it runs.
    auto listener = hideMenuAnimationEndedListener;
    if (listener) listener();
}
