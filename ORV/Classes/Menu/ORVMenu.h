#pragma once
// The menu over every page. Opening it freezes the page under a blurred copy of itself, slides the
// page controls away and the menu panel up; in it the reader picks a chapter and a page from a
// strip of thumbnails, switches the language and the music, shares the book, writes to the maker
// and opens banners. Closing resumes the page, jumps to the chosen page, or reloads the page in
// the new language.
//
// States: Closed -> Opening (showMenu accepted) -> Open (the panel is up, 1.2 s later) -> Closing
// (hideMenu accepted) -> Returning (the panel is down) -> Closed (the menu button is back). The
// controls act only while Opening or Open; the close control only while Open.

#include "Model/ORVBannerImageModel.h"
#include "stage/base/Color.h"
#include "stage/base/Value.h"
#include "stage/nodes/Node.h"
#include "stage/render/Texture2D.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace FMOD {
class Sound;
}
namespace stage {
class Button;
class DrawNode;
class Event;
class RenderTexture;
class Sprite;
class Text;
class Touch;
class Widget;
} // namespace stage

class ORVAudioManager;
class ORVBannerManager;
class ORVBookModel;
class ORVManager;
class ORVNodeLookup;
class ORVScrollView;

class ORVMenu : public stage::Node {
public:
    // The overlay the page manager moves into every scene (never a second menu).
    static ORVMenu* sharedORVMenu();

    ORVMenu();
    ~ORVMenu() override;
    void update(float dt) override;

    // ---- Construction ---------------------------------------------------------------------
    virtual void createMenu();
    virtual void initVariables();
    virtual void loadLabelStringsData();
    virtual void getUIReferences();
    virtual void loadBackground(const std::string& name);
    virtual void loadChapterLabel(const std::string& name);
    virtual void loadChapterRightButton(const std::string& name);
    virtual void loadChapterLeftButton(const std::string& name);
    virtual void loadLanguageLabel(const std::string& name);
    virtual void loadNextLanguageButton(const std::string& name);
    virtual void loadBannerImageButton(const std::string& name);
    virtual void loadBannerImages();
    virtual void loadShareLabel(const std::string& name);
    virtual void loadContactLabel(const std::string& name);
    virtual void loadMusicLabel(const std::string& name);
    virtual void loadMusicOnLabel(const std::string& name);
    virtual void loadMusicOffLabel(const std::string& name);
    virtual void loadSelectedMenuItemSprite(const std::string& name);
    virtual void loadToggleMusicSprite(const std::string& name);
    virtual void loadBSOLabel(const std::string& name);
    virtual void loadMoreAppsLabel(const std::string& name);
    virtual void loadCloseMenuButton(const std::string& name);
    virtual void loadThumbnailsScrollView(const std::string& name);
    virtual void loadSelectedMenuItemColorLabel(const std::string& name);
    virtual void loadUnselectedMenuItemColorLabel(const std::string& name);
    virtual void loadSelectedThumbnailColorLabel(const std::string& name);
    virtual void loadSelectedThumbnailBackgroundSprite(const std::string& name);
    virtual void loadSpaceBetweenMusicAndToggle(const std::string& name);
    virtual void loadChapterImages(const std::string& name);

    // ---- What a touch on each control does ------------------------------------------------
    virtual void setBackgroundTouch();
    virtual void setChapterLabelTouch();
    virtual void setChapterRightButtonTouch();
    virtual void setChapterLeftButtonTouch();
    virtual void setLanguageLabelTouch();
    virtual void setNextLanguageButtonTouch();
    virtual void setBannerImageButtonTouch();
    virtual void setShareLabelTouch();
    virtual void setContactLabelTouch();
    virtual void setMusicLabelTouch();
    virtual void setMusicOnLabelTouch();
    virtual void setMusicOffLabelTouch();
    virtual void setBSOLabelTouch();
    virtual void setCloseMenuButtonTouch();

    // ---- Opening ----------------------------------------------------------------------------
    // Opens the menu; nothing unless it is closed.
    virtual void showMenu();
    virtual void showMenuManagerLogic();
    virtual void showMenuAudioLogic();
    virtual void showMenuMainLogic();
    virtual void menuButtonHideAnimationStart();
    virtual void pageControlsHideAnimationStart();
    virtual void menuButtonHideAnimationEnded();
    virtual void showMenuAnimationStart();
    virtual void showMenuAnimationEnded();

    // ---- Closing ----------------------------------------------------------------------------
    // Closes the menu; nothing unless it is fully open.
    virtual void hideMenu();
    virtual void hideMenuAudioLogic();
    virtual void hideMenuMainLogic();
    virtual void hideMenuAnimationStart();
    virtual void hideMenuAnimationEnded();
    virtual void turnToPageLogic();
    virtual void menuButtonShowAnimationStart();
    virtual void pageControlsShowAnimationStart();
    virtual void menuButtonShowAnimationEnded();

    // ---- Controls -----------------------------------------------------------------------------
    // `pressed`: the reader switched the music; false: only show its state.
    virtual void toggleMusic(bool pressed);
    virtual void selectONMusic();
    virtual void selectOFFMusic();
    virtual void setNextLanguage();
    virtual void changeChapterTo(int delta);
    virtual void updateLanguageForLabels();
    virtual void updateChapterButtonsVisibility();

    // ---- Thumbnail strip ----------------------------------------------------------------------
    virtual void createThumbnails();
    virtual void setThumbnailsProperties();
    virtual void generateThumbnails();
    virtual void createPageNumberInThumbnail(stage::Button* thumbnail, int index);
    virtual void setThumbnailListener(stage::Button* thumbnail, int index);
    virtual void selectThumbnailLogic(int index, bool immediate);
    virtual void setAutoscrollDisplacementTimeLogic();
    virtual void selectThumbnail();
    virtual void updateChapterImage(int delta);

    // ---- Blurred backdrop ---------------------------------------------------------------------
    virtual void createBlur();
    virtual void takeScreenshot();
    virtual void processScreenshot();
    virtual void makeBlurFromScreenshot();
    virtual void normalizeBlurSprite();
    virtual void addBlurSprite();

    // ---- Banners, pausing, music --------------------------------------------------------------
    virtual void changeBannerImage();
    virtual void onBannerChangeImageFinished();
    virtual void controlScenePhysics(bool pause);
    // Pauses or resumes the node and everything below it, the stencils of mask containers too.
    virtual void controlNodesRecursively(stage::Node* node, bool pause);
    virtual void updateFadeMusic(float dt);

    // The one hook into the closing: run at the very end of every closing. The owner key lets a
    // component clear the listener only while it is still its own.
    void setOnHideMenuAnimationEndedEventListener(std::function<void()> listener,
                                                  const void* owner = nullptr);
    // Without an owner the listener is cleared whoever installed it.
    void removeOnHideMenuAnimationEndedEventListener(const void* owner = nullptr);

    void setCanTouchLanguageLabel(bool can) { canTouchLanguageLabel = can; }
    void setThumbnailsScale(float scale) { thumbnailsScale = scale; }
    void setAutoscrollDisplacementTime(float seconds) { autoscrollDisplacementTime = seconds; }

    // Whether the controls act: from an accepted opening until the closing starts.
    bool areControlsActive() const { return controlsActive; }

    // ---- State of the overlay ------------------------------------------------------------------
    std::function<void()> hideMenuAnimationEndedListener;
    const void* hideMenuAnimationEndedOwner = nullptr;
    stage::Node* pageHolder = nullptr;
    bool canTouchLanguageLabel = false;
    stage::Vec2 pageHolderPosition;
    float showMenuDuration = 0.7f;
    float hideMenuDuration = 0.7f;
    stage::Vec2 holderDisplacement;
    float menuButtonShowDuration = 0.5f;
    float menuButtonHideDuration = 0.5f;
    stage::Vec2 menuButtonDisplacement{0, 110};
    float pageControlsShowDuration = 0.5f;
    float pageControlsHideDuration = 0.5f;
    float pageControlsRotation = 90.0f;
    stage::Vec2 pageControlsDisplacement{110, 0};
    float musicFadeDuration = 0.7f;
    float musicFadeTarget = 0.1f;
    float menuMusicVolume = 0.1f;
    // Chapter, language, banner, share/contact/soundtrack, music switch, thumbnail, close.
    std::array<FMOD::Sound*, 7> interfaceSounds{};
    stage::ValueMap labelStrings;
    bool canShowMenu = true;
    bool canHideMenu = false;
    int openingChapter = 0;
    int selectedChapter = 0;
    int openingPage = 0;
    int selectedPage = 0;
    std::string openingChapterName;
    std::string selectedChapterName;
    std::string openingLanguage;
    std::string selectedLanguage;
    int selectedLanguageIndex = -1;

    // ---- The controls ---------------------------------------------------------------------------
    stage::Node* background = nullptr;
    stage::Node* selectedMenuItemSprite = nullptr;
    stage::Node* toggleMusicSprite = nullptr;
    stage::Widget* chapterRightButton = nullptr;
    stage::Widget* chapterLeftButton = nullptr;
    stage::Node* nextLanguageButton = nullptr;
    stage::Node* bannerImageButton = nullptr;
    stage::Node* closeMenuButton = nullptr;
    stage::Text* chapterLabel = nullptr;
    stage::Text* languageLabel = nullptr;
    stage::Text* shareLabel = nullptr;
    stage::Text* contactLabel = nullptr;
    stage::Text* musicLabel = nullptr;
    stage::Text* musicOnLabel = nullptr;
    stage::Text* musicOffLabel = nullptr;
    stage::Text* BSOLabel = nullptr;
    stage::Text* moreAppsLabel = nullptr;
    bool canTouchChapterRightButton = false;
    bool canTouchChapterLeftButton = false;
    float spaceBetweenMusicAndToggle = 0;
    bool spaceBetweenMusicAndToggleConfigured = false;
    stage::Color4B selectedMenuItemColor{0, 0, 255, 255};
    stage::Color4B unselectedMenuItemColor{128, 128, 128, 255};
    stage::Node* chapterImage = nullptr;
    stage::Sprite* chapterImageFront = nullptr;
    stage::Sprite* chapterImageBack = nullptr;
    std::vector<stage::RefPtr<stage::Sprite>> chapterImages;
    bool chapterImagesLoaded = false;
    float chapterImageFadeDuration = 0.3f;
    ORVBannerImageModel currentBanner;
    ORVBannerImageModel nextBanner;
    stage::Sprite* currentBannerSprite = nullptr;
    stage::Sprite* nextBannerSprite = nullptr;
    float bannerShowDuration = 3.0f;
    float bannerFadeDuration = 1.0f;

    // ---- The strip and the backdrop -------------------------------------------------------------
    stage::RefPtr<ORVScrollView> thumbnailsScrollView;
    stage::Color4B selectedThumbnailColor{0, 255, 0, 255};
    stage::WeakPtr<stage::DrawNode> selectedThumbnailFrame;
    stage::RefPtr<stage::Node> selectedThumbnailBackgroundSprite;
    float thumbnailsScale = 0;
    float thumbnailMargin = 8;
    float autoscrollDisplacementTime = 2.0f;
    float autoscrollBaseTime = 2.0f;
    float thumbnailSpacing = 20;
    bool autoscrollAttenuated = true;
    bool autoscrollTimeFromTouch = true;
    float blurDownscale = 4.0f;
    uint32_t screenshotDepthStencilFormat = 0x88F0; // GL_DEPTH24_STENCIL8
    stage::Texture2D::PixelFormat screenshotPixelFormat = stage::Texture2D::PixelFormat::RGB565;
    stage::RefPtr<stage::RenderTexture> screenshotTexture;
    stage::RefPtr<stage::RenderTexture> reducedScreenshotTexture;
    stage::RefPtr<stage::Sprite> blurSprite;
    float thumbnailsHalfWidth = 0;
    float thumbnailWidth = 0;
    int selectedThumbnailIndex = 0;
    float thumbnailsInnerWidth = 0;

    ORVManager* manager = nullptr;
    ORVBookModel* model = nullptr;
    ORVAudioManager* audioManager = nullptr;
    ORVBannerManager* bannerManager = nullptr;
    // The menu scene's root (also the manager's menuNode).
    stage::Node* menuRoot = nullptr;

protected:
    // Runs the hide-ended listener (the closing's last step).
    void runHideMenuAnimationEndedListener();

private:
    // Watches `node` with a touch helper whose release runs `action`, first stopping the touch's
    // propagation when `stops`. The action runs only while `gate` holds.
    void watch(stage::Node* node, bool stops, std::function<bool()> gate, std::function<void()> action);
    // The text of a label key in the chosen language ("" when the file lacks it).
    std::string labelText(const std::string& key) const;
    void setLabel(stage::Text* label, const std::string& key);
    // Logs every node the menu needs that its scene file lacks, once.
    void reportMissingNodes(ORVNodeLookup& lookup);
    // The node the return of the menu button runs on, and so its end.
    stage::Node* menuButtonOrStandIn() const;
    void placeMusicHighlight(stage::Text* label);
    void openLink(const std::string& link) const;

    bool controlsActive = false;
    // Taken once when the closing starts, used again when it ends.
    bool languageChanged = false;
};
