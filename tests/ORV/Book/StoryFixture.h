#pragma once
// A page of the demo book shown through the real page manager on a device, with the reader's
// position on it, and what the tests of the story pages read back: nodes by path, the effects
// the page loaded and played, the log.

#include "../Pages/PageFixture.h"
#include "Managers/ORVAudioManager.h"
#include "stage/core/Director.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvtest {

class Story {
public:
    explicit Story(const std::string& device = "ipad") : run(device), device(device) {}
    // The manager knows its device from its first use: the next story starts afresh.
    ~Story() { ORVManager::destroyInstance(); }
    Story(const Story&) = delete;
    Story& operator=(const Story&) = delete;

    // Page N of the chapter, as its class.
    template <class T> T* show(const std::string& chapter, int page) {
        run.moveTo(chapter, page);
        stage::Node* node = run.show("ORV/escenas/" + device + "/" + chapter + "/" + chapter + "_p" +
                                     std::to_string(page) + "_" + device + ".csb");
        return dynamic_cast<T*>(node);
    }

    // The node at a path of child names below `from` (the page when null).
    template <class T = stage::Node> T* node(const std::string& path, stage::Node* from = nullptr) {
        stage::Node* n = from ? from : run.manager()->currentPageNode;
        std::size_t start = 0;
        while (n && start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            n = n->getChildByName(
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return dynamic_cast<T*>(n);
    }

    void seconds(double s) { run.h.stepSeconds(s); }
    void frames(int n = 1) { run.h.step(n); }
    void tap(const stage::Vec2& p) { run.h.tap(p); }

    // How often the effect was loaded or played since the page was built.
    int loads(const std::string& name) const { return count(audio()->loadedFXNames, name); }
    int plays(const std::string& name) const { return count(audio()->playedFXNames, name); }
    const std::vector<std::string>& played() const { return audio()->playedFXNames; }

    stage::Size visible() const { return stage::Director::getInstance()->getVisibleSize(); }
    stage::testing::LogCapture& logs() { return run.h.logs(); }

    BookRun run;
    const std::string device;

private:
    static ORVAudioManager* audio() { return ORVAudioManager::sharedORVAudioManager(); }
    static int count(const std::vector<std::string>& list, const std::string& name) {
        return static_cast<int>(std::count(list.begin(), list.end(), name));
    }
};

} // namespace orvtest
