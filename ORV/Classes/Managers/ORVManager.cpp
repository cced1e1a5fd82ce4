/*
 * Turns the position stored in the book model into a scene on screen. A turn or jump first writes
 * the new chapter and page to the model, then builds the path from it, loads the page with fresh
 * controls and the shared menu, and hands the scene to the director inside a transition. A page
 * that cannot be built gives way to the not-found page, and failing that the running scene stays.
 * Forward and back turns close the canTurnPage gate, which setCanTurnPage opens again. Start-up
 * goes through the same loader but may put the campaign page before the book.
 */
#include "Managers/ORVManager.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVBannerManager.h"
#include "Managers/ORVInAppCampaignManager.h"
#include "Menu/ORVMenuScene.h"
#include "Model/ORVCurrentBook.h"
#include "Native/ORVPlugins.h"
#include "Pages/ORVAdPage.h"
#include "Pages/ORVPage.h"
#include "Pages/ORVPageControls.h"
#include "Pages/ScenesDeclarations.h"
#include "Utils/ORVAppsLinks.h"
#include "Utils/ORVPushNotificationListener.h"
#include "Utils/mstd.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/LayoutComponent.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/TextureCache.h"
#include "stage/transitions/TransitionScene.h"
#include "stage/ui/Button.h"

using namespace stage;

ORVManager* ORVManager::m_mySingleton = nullptr;

ORVManager* ORVManager::sharedORVManager() {
    if (!m_mySingleton) {
        // The instance is published before the rest of the construction, which reaches it.
        m_mySingleton = new ORVManager();
    }
    return m_mySingleton;
}

ORVManager* ORVManager::existingInstance() {
    return m_mySingleton;
}

// The shared pointer is cleared first, so whatever asks for the existing manager during the
// teardown gets null and not one that is half gone. The model goes after the menu, audio and
// campaign managers, since the menu and the campaign were given pointers to it.
void ORVManager::destroyInstance() {
    if (!m_mySingleton) return;
    ORVManager* manager = m_mySingleton;
    m_mySingleton = nullptr;
    // The menu points at the manager, its model and the audio manager: it goes with them.
    ORVMenuScene::destroyInstance();
    // Withdrawn before the model is deleted below, or the current book would point at freed
    // memory.
    ORVCurrentBook::set(nullptr);
    ORVAudioManager::destroyInstance();
    ORVInAppCampaignManager::destroyInstance();
    ORVBannerManager::destroyInstance();
    // The manager's destructor is the default one and leaves the model alone, so it has to be
    // deleted here, while the manager still holds the pointer.
    delete manager->model;
    delete manager;
}

// The order matters: the model comes first because the audio manager's start value is read from it
// and the campaign manager is handed it. The page readers are installed before a scene is loaded.
ORVManager::ORVManager() {
    m_mySingleton = this;
    model = ORVBookModel::create();
    ORVCurrentBook::set(model);
    // The argument is true when the music is switched off in the model; without a model it is
    // false.
    audioManager = ORVAudioManager::sharedORVAudioManager(model && !model->getOptIsMusicEnabled());
    if (ORVInAppCampaignManager* campaign = ORVInAppCampaignManager::getInstance()) campaign->start(model);
    // The callback is empty because nothing here waits for the comparison to end.
    ORVBannerManager::getInstance()->comparePlistToJsonAsync([] {});
    ScenesDeclarations::loadInstances();
    log("ORVManager created");
    bookInfo();
}

// Without a model the answer is false, so the phone variants of the not-found page, the campaign
// page and the turn duration are used.
bool ORVManager::isIpad() const {
    return model && model->getDevice() == "ipad";
}

// ---- Paths -------------------------------------------------------------------------------

std::string ORVManager::scenePath(const std::string& pageOrName) const {
    // An empty path stands for "no scene": buildPageRoot answers it with null and loadSceneNamed
    // then tries the not-found page.
    if (!model) return "";
    const std::string& device = model->getDevice();
    const std::string& chapter = model->getCurrentChapterName();
    // The chapter name comes from the book description and goes into a path.
    if (!ORVBookModel::isPlainCode(device) || !ORVBookModel::isPlainCode(chapter)) return "";
    // For device "ipad", chapter "ch1" and page "3" this gives
    // "ORV/escenas/ipad/ch1/ch1_p3_ipad.csb". An extra scene puts its name where the page number
    // stands.
    return "ORV/escenas/" + device + "/" + chapter + "/" + chapter + "_p" + pageOrName + "_" + device +
           ".csb";
}

// Chapters count from 1 here but nameOfChapter counts from 0, hence the minus one. Unlike
// scenePath this works for any chapter, which the prefetch needs when a neighbour lies across a
// chapter border.
std::string ORVManager::scenePathOf(int chapter, int page) const {
    if (!model) return "";
    const std::string& device = model->getDevice();
    const std::string name = model->nameOfChapter(chapter - 1);
    if (!ORVBookModel::isPlainCode(device) || !ORVBookModel::isPlainCode(name)) return "";
    return "ORV/escenas/" + device + "/" + name + "/" + name + "_p" + mstd::to_string(page) + "_" + device +
           ".csb";
}

std::string ORVManager::textPathOf(int chapter, int page) const {
    if (!model) return "";
    const std::string& device = model->getDevice();
    const std::string name = model->nameOfChapter(chapter - 1);
    const std::string& language = model->getLanguage();
    if (!ORVBookModel::isPlainCode(device) || !ORVBookModel::isPlainCode(name) ||
        !ORVBookModel::isPlainCode(language))
        return "";
    // Chapter "ch1", page 3, device "ipad" and language "en" give
    // "Texts/ipad/ch1/text_ch1_ipad_p3_en.png".
    return "Texts/" + device + "/" + name + "/text_" + name + "_" + device + "_p" + mstd::to_string(page) + "_" +
           language + ".png";
}

void ORVManager::prefetchNeighbours() {
    if (!model) return;
    const int chapter = model->getCurrentChapter();
    const int page = model->getCurrentPage();
    std::vector<std::pair<int, int>> pages;
    // From the last page of a chapter the next page is page 1 of the following chapter; at the end
    // of the book nothing is added.
    if (page < model->countPagesInChapter(chapter - 1))
        pages.emplace_back(chapter, page + 1);
    else if (chapter < model->getNumberOfChapters())
        pages.emplace_back(chapter + 1, 1);
    // Going back over a border lands on the last page of the previous chapter. From chapter 3,
    // page 1 that is chapter 2, whose page count sits at index 1, so chapter - 2. The first page
    // of the book has no neighbour behind it.
    if (page > 1)
        pages.emplace_back(chapter, page - 1);
    else if (chapter > 1)
        pages.emplace_back(chapter - 1, model->countPagesInChapter(chapter - 2));
    prefetchPages(pages);
}

void ORVManager::prefetchStartupPage() {
    if (model) prefetchPages({{model->getCurrentChapter(), model->getCurrentPage()}});
}

void ORVManager::prefetchPages(const std::vector<std::pair<int, int>>& pages) {
    std::vector<std::string> pictures;
    for (const auto& [c, p] : pages) {
        std::vector<std::string> own = SceneLoader::picturesOf(scenePathOf(c, p));
        pictures.insert(pictures.end(), own.begin(), own.end());
        const std::string text = textPathOf(c, p);
        // The text image is checked first, so a page without one in this language adds no missing
        // file to the list.
        if (!text.empty() && FileUtils::getInstance()->isFileExist(text)) pictures.push_back(text);
    }
    // One call for all the pages: the list replaces the one before it, so a call per page would
    // let go of the first neighbour's pictures.
    TextureCache::getInstance()->prefetchImages(pictures);
}

// Reads the position at the moment of the call, so callers store the new chapter and page before
// asking for the path.
std::string ORVManager::pathForSceneOfPage() const {
    return model ? scenePath(mstd::to_string(model->getCurrentPage())) : "";
}

std::string ORVManager::notFoundScenePath() const {
    return isIpad() ? "ORV/escenas/NotFoundPage.csb" : "ORV/escenas/ORViPhoneNotFound.csb";
}

// ---- Building scenes ---------------------------------------------------------------------

namespace {
Node* buildPageRoot(const std::string& path) {
    if (path.empty()) return nullptr;
    Node* root = SceneLoader::createNode(path);
    // The rfind test with position 0 means "starts with". Scenes from the page folder, the
    // not-found page among them, must have an ORVPage as root; the campaign pages lie in another
    // folder and are checked by startupPage.
    if (root && !dynamic_cast<ORVPage*>(root) && path.rfind("ORV/escenas/", 0) == 0) {
        log("ORVManager: the root of %s is not a page", path.c_str());
        return nullptr;
    }
    return root;
}
} // namespace

// Builds the scene but does not show it; the caller does. On success it has already replaced
// currentScene, currentPageNode and pageControls and asked for the page's music, so a result
// should not be dropped. On null those fields still describe the running page.
Scene* ORVManager::loadSceneNamed(const std::string& path) {
    Node* root = buildPageRoot(path);
    if (!root) root = buildPageRoot(notFoundScenePath());
    if (!root) {
        log("ORVManager: neither %s nor the not-found page could be loaded", path.c_str());
        return nullptr;
    }

    // The size is set before the layout is applied, because the children are placed by the size of
    // the root.
    root->setContentSize(Director::getInstance()->getVisibleSize());
    LayoutComponent::applyLayout(root);

    const std::string& property = NodeCustomProperty::getCustomProperty(root);
    // The root's custom property decides: "physics" gives a scene with a physics world, which the
    // menu stops while it is open. Other values give a plain scene.
    currentScene = property == "physics" ? Scene::createWithPhysics() : Scene::create();
    currentPageNode = root;
    currentScene->addChild(root);

    pageControls = ORVPageControls::create();
    if (pageControls) currentScene->addChild(pageControls);

    addMenuTo(currentScene);

    // The first scene opens from black: the cover holds for 0.5 seconds, fades for 4 and then
    // removes itself. The flag is cleared here even when the not-found page was built, which is
    // why startupPage saves and restores it.
    if (firstLoad) {
        firstLoad = false;
        if (Sprite* black = Sprite::create("Images/blackSolid.jpg")) {
            black->setScale(10000);
            black->setName("black");
            currentScene->addChild(black);
            black->runAction(
                Sequence::create(DelayTime::create(0.5f), FadeOut::create(4.0f), RemoveSelf::create()));
        }
    }

    // Has to follow the creation of the new controls, since it hides arrows on the object
    // pageControls points to now.
    shouldShowPageControls();
    // Comes after the page is built: the new list drops earlier pictures, among them those
    // prefetched for this very page.
    if (!loadingExtraScene) prefetchNeighbours();

    // An extra scene leaves the music as it is. For a page the parameter is set after its music
    // has been asked for, and an empty track name means there is none to set.
    if (!loadingExtraScene && audioManager && model) {
        audioManager->loadAndPlayMusic(model->getCurrentAudio());
        if (!model->getCurrentTrackName().empty())
            audioManager->setParameter(model->getCurrentTrackName(), model->getCurrentTrackNumber());
    }
    return currentScene;
}

void ORVManager::addMenuTo(Scene* scene) {
    Node* menu = ORVMenuScene::sharedORVMenuScene();
    if (!menu) return;
    // One menu node serves all the scenes, and a node can have one parent, so it leaves the old
    // scene before it enters the new one.
    if (menu->getParent()) menu->removeFromParentAndCleanup(true);
    scene->addChild(menu);
}

void ORVManager::showEmptyScene() {
    // No page enters here, so turning and swiping are allowed at once; the controls then address
    // the manager itself.
    Scene* empty = Scene::create();
    currentScene = empty;
    // A null page tells the menu that there is nothing to pause or to blur.
    currentPageNode = nullptr;
    pageControls = ORVPageControls::create();
    if (pageControls) {
        pageControls->setCanSwipe(true);
        empty->addChild(pageControls);
    }
    // Its menu button opens the menu as on any page: the menu must be in the scene to show.
    addMenuTo(empty);
    canTurnPage = true;
    Director::getInstance()->replaceScene(empty);
}

float ORVManager::pageTurnDuration() const {
    return isIpad() ? 1.0f : 0.8f;
}

// The flags are tried in a fixed order: cross fade, fade, slide, and the page turn when none is
// set. With both fade and slide on, the fade wins. They are not reset here, so a chosen transition
// holds for later turns until a setter changes it.
void ORVManager::replaceWithPageScene(Scene* scene, int direction, bool turnSound) {
    Director* director = Director::getInstance();
    if (!scene) {
        // Nothing to show: stay on the running page and let the reader turn again.
        canTurnPage = true;
        if (!director->getRunningScene()) showEmptyScene();
        return;
    }
    Scene* transition = nullptr;
    bool pageTurn = false;
    if (crossFadeTransition) {
        transition = TransitionCrossFade::create(crossFadeTransitionTime, scene);
    } else if (fadeTransition) {
        transition = TransitionFade::create(fadeTransitionTime, scene, fadeTransitionColor);
    } else if (slideInTransition) {
        transition = direction == 0
                         ? static_cast<Scene*>(TransitionSlideInR::create(slideInTransitionTime, scene))
                         : static_cast<Scene*>(TransitionSlideInL::create(slideInTransitionTime, scene));
    } else {
        transition = TransitionPageTurn::create(pageTurnDuration(), scene, direction != 0);
        pageTurn = true;
    }
    director->replaceScene(transition ? transition : scene);
    // The sound belongs to the page turn and is left out for the fades and the slide.
    if (pageTurn && turnSound && audioManager) audioManager->playTurnPageFX(direction);
}

void ORVManager::loadScene(int direction) {
    replaceWithPageScene(loadSceneNamed(pathForSceneOfPage()), direction, true);
}

void ORVManager::loadExtraScene(const std::string& name, int direction) {
    // While the flag is up loadSceneNamed neither changes the music nor prefetches neighbours. The
    // model's position stays untouched too, so the next turn counts from the page the reader came
    // from.
    loadingExtraScene = true;
    Scene* scene = loadSceneNamed(scenePath(name));
    loadingExtraScene = false;
    replaceWithPageScene(scene, direction, true);
}

// Builds the current page again with a fixed two-second fade, whatever transition flags are set;
// the menu calls it after a change of language. If nothing can be built, the running scene stays.
void ORVManager::forcePageReload() {
    Scene* scene = loadSceneNamed(pathForSceneOfPage());
    if (!scene) return;
    Director::getInstance()->replaceScene(TransitionFade::create(2.0f, scene, Color3B::BLACK));
}

void ORVManager::startupPage() {
    const std::string path = pathForSceneOfPage();
    Director* director = Director::getInstance();
    ORVInAppCampaignManager* campaign = ORVInAppCampaignManager::existingInstance();
    bool campaignShown = false;
    if (campaign && campaign->canShowCampaign()) {
        // Marked before the page is loaded, so a campaign page that fails to load is not offered
        // again in this run.
        campaign->setCampaignHasBeenShown(true);
        // loadSceneNamed clears firstLoad. If the campaign page fails, the saved value is put back
        // and the book still gets its fade from black.
        const bool first = firstLoad;
        Scene* scene =
            loadSceneNamed(isIpad() ? "ORV/utils/ORVAdPageIpad.csb" : "ORV/utils/ORVAdPageIphone.csb");
        // Without its own page (a broken scene file gives the not-found page, which has no way
        // out once the controls are gone) the campaign is skipped and the book shown.
        if (scene && dynamic_cast<ORVAdPage*>(currentPageNode)) {
            director->replaceScene(scene);
            // The campaign page has no arrows and no swipe.
            if (pageControls) pageControls->removeFromParentAndCleanup(true);
            // The removal may free the controls. The pointer is cleared because this class and the
            // menu test it for null before using it.
            pageControls = nullptr;
            campaignShown = true;
        } else {
            log("ORVManager: the campaign page could not be loaded; showing the book");
            firstLoad = first;
        }
    }
    if (!campaignShown) {
        Scene* scene = loadSceneNamed(path);
        if (scene)
            director->replaceScene(TransitionFade::create(1.5f, scene, Color3B::BLACK));
        else
            showEmptyScene(); // the intro must go even so
        // The prompt is judged on the stored count before it is raised. With a count of 2 the
        // prompt appears and the count becomes 3, so a reader who declines sees it once more in
        // the next run.
        showFirstRunAlerts();
        if (model) model->setCounterSession(model->getCounterSession() + 1);
        // With the book on screen the campaign is over for this run. On the campaign route the
        // manager is kept and the session is not counted here.
        ORVInAppCampaignManager::destroyInstance();
    }
    ORVPlugins::registerForPushNotifications();
    ORVPushNotificationListener::getInstance()->notifyApplicationWillEnterForeground();
}

// ---- Turning -----------------------------------------------------------------------------

void ORVManager::showMenu() {
    if (ORVMenuScene* menu = ORVMenuScene::sharedORVMenuScene()) menu->showMenu();
}

// On the last page of a chapter the turn goes to page 1 of the next one, for instance from chapter
// 2, page 5 of 5 to chapter 3, page 1. On the last page of the book nothing is loaded and the log
// block alone is written.
void ORVManager::turnForwardPage() {
    if (!canTurnPage || !model) return;
    const int chapter = model->getCurrentChapter();
    const int page = model->getCurrentPage();
    const bool lastPage =
        chapter >= model->getNumberOfChapters() && page >= model->getCurrentChapterTotalPages();
    if (!lastPage) {
        if (page < model->getCurrentChapterTotalPages()) {
            model->setCurrentPage(page + 1);
        } else {
            model->setCurrentPosition(chapter + 1, 1);
        }
        // Closed before the load, since replaceWithPageScene opens it again when there is no scene
        // to show. Closing it afterwards would leave the reader locked on the page.
        canTurnPage = false;
        loadScene(0);
    }
    currentPageInfo();
}

void ORVManager::turnBackPage() {
    if (!canTurnPage || !model) return;
    const int chapter = model->getCurrentChapter();
    const int page = model->getCurrentPage();
    if (!(chapter <= 1 && page <= 1)) {
        if (page >= 2) {
            model->setCurrentPage(page - 1);
        } else {
            // The page count is looked up from 0: stepping back from chapter 3 reads index 1,
            // which is chapter 2, and lands on its last page.
            model->setCurrentPosition(chapter - 1, model->countPagesInChapter(chapter - 2));
        }
        canTurnPage = false;
        loadScene(1);
    }
    currentPageInfo();
}

// The menu's jump. It does not ask canTurnPage, which the menu holds closed while it is open, and
// it uses the page turn whatever transition flags are set.
void ORVManager::turnToPage(int page, int chapter, int direction) {
    if (!model) return;
    model->setCurrentPosition(chapter, page);
    shouldShowPageControls();
    const std::string path = pathForSceneOfPage();
    // Played before the scene is built, which is why the failing branch below passes false for the
    // sound. A direction other than 0 or 1 turns silently.
    if (audioManager && (direction == 0 || direction == 1)) audioManager->playTurnPageFX(direction);
    Director* director = Director::getInstance();
    Scene* leaving = director->getRunningScene();
    Scene* scene = loadSceneNamed(path);
    if (scene)
        director->replaceScene(TransitionPageTurn::create(pageTurnDuration(), scene, direction != 0));
    else
        replaceWithPageScene(nullptr, direction, false);
    currentPageInfo();
    if (leaving)
        leaving->runAction(
            Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { bookInfo(); })));
}

// Writes the model and nothing more; showing the page in the new language takes a reload such as
// forcePageReload.
void ORVManager::changeLanguage(const std::string& code) {
    if (model) model->setLanguage(code);
}

// The setting lives in the current controls, and loadSceneNamed makes new ones for the scene it
// builds, so it does not carry over to the next page.
void ORVManager::setCanSwipe(bool can) {
    if (pageControls) pageControls->setCanSwipe(can);
}

// Hides arrows and does not bring them back; a hidden arrow returns with the new controls of the
// next scene.
void ORVManager::shouldShowPageControls() {
    if (!pageControls || !model) return;
    if (model->getCurrentChapter() == 1 && model->getCurrentPage() == 1) {
        if (pageControls->leftButton) pageControls->leftButton->setVisible(false);
    } else if (model->getCurrentChapter() == model->getNumberOfChapters() &&
               model->getCurrentPage() == model->getCurrentChapterTotalPages()) {
        if (pageControls->rightButton) pageControls->rightButton->setVisible(false);
    }
}

// ---- Rating prompt -----------------------------------------------------------------------

void ORVManager::showFirstRunAlerts() {
    if (!model) return;
    const int session = model->getCounterSession();
    // The prompt is for stored counts 2 and 3. Accepting adds one more in makeRate, so 2 becomes 4
    // together with the normal step, and the prompt does not return.
    if (session < 2 || session > 3) return;
    FileUtils* files = FileUtils::getInstance();
    ValueMap labels = files->getValueMapFromFile(files->fullPathForFilename("Plist/LabelStrings.plist"));
    std::string language = model->systemLanguage;
    // A position of -1 means that the book does not have the system's language; English is used
    // then.
    if (model->getLanguagePosition(language) == -1) language = "en";
    // The file maps a key to a map from language to text. A missing key, an entry that is not a
    // map or a missing language each give an empty string.
    auto text = [&](const char* key) -> std::string {
        auto entry = labels.find(key);
        if (entry == labels.end() || entry->second.getType() != Value::Type::MAP) return "";
        const ValueMap& byLanguage = entry->second.asValueMap();
        auto it = byLanguage.find(language);
        return it == byLanguage.end() ? "" : it->second.asString();
    };
    const std::string title = text("ratingTitle");
    const std::string message = text("ratingMessage");
    // A prompt without its texts would show an empty alert: skip it.
    if (title.empty() || message.empty()) {
        log("ORVManager: no rating texts for '%s'", language.c_str());
        return;
    }
    ORVNativeAlert::showWithCallback(title, message, text("alertNO"), text("alertOK"), "", 99,
                                     &ORVManager::makeRate);
}

void ORVManager::makeRate(int, ORVNativeAlert::ButtonType button) {
    if (button != ORVNativeAlert::ButtonType::Positive) return;
    // The answer arrives through a static function without an object, so the manager is looked up
    // again, and it may have been destroyed since the prompt was shown.
    ORVManager* manager = existingInstance();
    if (!manager || !manager->model) return;
    Application::openURL(ORVAppsLinks::getLink(manager->model->getBookName()));
    manager->model->setCounterSession(manager->model->getCounterSession() + 1);
    ORVPlugins::logAnalyticsEvent("rating_message");
}

// ---- Log blocks --------------------------------------------------------------------------

void ORVManager::bookInfo() {
    if (!model) return;
    log("\n\n\n");
    log("%s INFORMATION", model->getBookName().c_str());
    log("----------------------------------\n");
    std::string codes;
    for (const Value& code : model->getLanguages())
        codes += code.asString() + ", ";
    // The cast makes the size match the %lu format on every platform.
    log("\t- Book has %lu languages: %s", static_cast<unsigned long>(model->getLanguages().size()),
        codes.c_str());
    log("\t- Current language is %s", model->getLanguage().c_str());
    log("\t- %s has %d chapters", model->getBookName().c_str(), model->getNumberOfChapters());
    log("\t- Current chapter is %d (%s)", model->getCurrentChapter(), model->getCurrentChapterName().c_str());
    log("\t- Current session is %d", model->getCounterSession());
    log("\t- Swipe active: %s", model->getOptCanUseSwipe() ? "Yes" : "No");
    log("\t- Music active: %s", model->getOptIsMusicEnabled() ? "Yes" : "No");
    log("---------------------------------\n\n\n");
    currentPageInfo();
}

void ORVManager::currentPageInfo() {
    if (!model) return;
    log("---------------------------------\n");
    log("\tORVManager:");
    log("\t\t- %s %d/%d", model->getCurrentChapterName().c_str(), model->getCurrentPage(),
        model->getCurrentChapterTotalPages());
    log("\t\t- Text  %s_%s_p%d_%s.png", model->getCurrentChapterName().c_str(), model->getDevice().c_str(),
        model->getCurrentPage(), model->getLanguage().c_str());
    log("\t\t- FMOD Track is %d", model->getCurrentAudio());
    if (model->getCurrentTrackName().empty())
        log("\t\t- FMOD Audio Track not found");
    else
        log("\t\t- FMOD Audio Track Name is %s with Track Number %f", model->getCurrentTrackName().c_str(),
            model->getCurrentTrackNumber());
    log("---------------------------------\n\n");
}
