#pragma once
// A page of the demo book shown through the real page manager on a device, with the reader's
// position on it, and what the tests of the story pages read back: nodes by path, skeleton data,
// the log.

#include "../../Pages/PageFixture.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/core/Director.h"
#include "stage/testing/Harness.h"

#include <string>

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
        return showFile<T>(chapter, page,
                           "ORV/escenas/" + device + "/" + chapter + "/" + chapter + "_p" +
                               std::to_string(page) + "_" + device + ".csb");
    }
    // A scene file of the tests' own, shown as page N of the chapter.
    template <class T> T* showFile(const std::string& chapter, int page, const std::string& scenePath) {
        run.moveTo(chapter, page);
        return dynamic_cast<T*>(run.show(scenePath));
    }
    static std::string fixture(const std::string& name) {
        return stage::testing::Harness::sourceDir() + "/tests/ORV/Book/amontillado/fixtures/" + name;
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

    stage::Size visible() const { return stage::Director::getInstance()->getVisibleSize(); }
    stage::testing::LogCapture& logs() { return run.h.logs(); }

    BookRun run;
    const std::string device;
};

// The length of an animation of a skeleton, from its data.
inline float durationOf(const skeleton::SkeletonAnimation* spine, const std::string& animation) {
    const skeleton::Animation* found = spine ? spine->findAnimation(animation) : nullptr;
    return found ? found->getDuration() : 0;
}
// The name of the animation that track 0 plays, or "" when it is empty.
inline std::string playing(const skeleton::SkeletonAnimation* spine, int track = 0) {
    const skeleton::TrackEntry* entry = spine ? spine->getCurrent(track) : nullptr;
    return entry && entry->getAnimation() ? entry->getAnimation()->getName() : "";
}

} // namespace orvtest
