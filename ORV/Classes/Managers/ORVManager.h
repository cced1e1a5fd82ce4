#pragma once
// The book's controller: owns the model, starts the downloads, installs the page readers, and
// decides which scene is on screen — start-up, page turns, the menu's jumps and reloads.

#include "Model/ORVBookModel.h"
#include "Native/ORVNativeAlert.h"
#include "stage/base/Color.h"

#include <string>
#include <utility>
#include <vector>

namespace stage {
class Node;
class Scene;
} // namespace stage

class ORVAudioManager;
class ORVPageControls;

class ORVManager {
public:
    static ORVManager* sharedORVManager();
    // The manager if it was created, without creating it.
    static ORVManager* existingInstance();
    // The book never destroys its manager; tests do, to start the book afresh (a new run).
    static void destroyInstance();

    virtual void showMenu();
    virtual void turnForwardPage();
    virtual void turnBackPage();

    bool isIpad() const;
    void startupPage();
    // Direction 0 forward, 1 back.
    void loadScene(int direction);
    stage::Scene* loadSceneNamed(const std::string& path);
    void loadExtraScene(const std::string& name, int direction);
    std::string pathForSceneOfPage() const;
    void forcePageReload();
    void turnToPage(int page, int chapter, int direction);
    void changeLanguage(const std::string& code);
    void showFirstRunAlerts();
    static void makeRate(int tag, ORVNativeAlert::ButtonType button);
    void shouldShowPageControls();
    void bookInfo();
    void currentPageInfo();
    // Starts decoding the pictures of the page the book opens on (while the intro plays).
    void prefetchStartupPage();

    void setCanTurnPage(bool can) { canTurnPage = can; }
    void setCanSwipe(bool can);
    stage::Scene* getCurrentScene() const { return currentScene; }
    void setFadeTransition(bool on) { fadeTransition = on; }
    void setCrossFadeTransition(bool on) { crossFadeTransition = on; }
    void setSlideInTransition(bool on) { slideInTransition = on; }
    void setFadeTransitionColor(const stage::Color3B& color) { fadeTransitionColor = color; }
    void setCrossFadeTransitionTime(float seconds) { crossFadeTransitionTime = seconds; }
    void setFadeTransitionTime(float seconds) { fadeTransitionTime = seconds; }
    void setSlideInTransitionTime(float seconds) { slideInTransitionTime = seconds; }

    bool fadeTransition = false;
    bool crossFadeTransition = false;
    bool slideInTransition = false;
    stage::Color3B fadeTransitionColor = stage::Color3B::BLACK;
    float crossFadeTransitionTime = 1.2f;
    float fadeTransitionTime = 2.4f;
    float slideInTransitionTime = 1.2f;
    stage::Scene* currentScene = nullptr;
    bool releaseFXOnStop = false;
    bool firstLoad = true;
    stage::Node* currentPageNode = nullptr;
    stage::Node* menuNode = nullptr;
    bool loadingExtraScene = false;
    ORVBookModel* model = nullptr;
    ORVAudioManager* audioManager = nullptr;
    ORVPageControls* pageControls = nullptr;
    bool canTurnPage = false;

    // The scene path of a page (or of an extra scene) of the current chapter; "" when the
    // chapter name or the device kind is not fit for a path.
    std::string scenePath(const std::string& pageOrName) const;
    std::string notFoundScenePath() const;

protected:
    ORVManager();
    virtual ~ORVManager() = default;

private:
    // The scene of the page to show, the not-found page when it fails, or null when even that fails.
    void replaceWithPageScene(stage::Scene* scene, int direction, bool turnSound);
    float pageTurnDuration() const;
    // When not even the not-found page can be built at start: a scene with the page controls only.
    void showEmptyScene();
    // Starts decoding the pictures of the pages before and after the current one, so turning
    // to them does not wait for their decoding; what the reader moved away from is let go.
    void prefetchNeighbours();
    // Chapter and page pairs (1-based); what earlier calls named and these do not is let go.
    void prefetchPages(const std::vector<std::pair<int, int>>& pages);
    // The scene file and the text image of a page of any chapter (1-based); "" when unfit.
    std::string scenePathOf(int chapter, int page) const;
    std::string textPathOf(int chapter, int page) const;
    // Moves the shared menu into the scene, above what it holds so far.
    void addMenuTo(stage::Scene* scene);

    static ORVManager* m_mySingleton;
};
