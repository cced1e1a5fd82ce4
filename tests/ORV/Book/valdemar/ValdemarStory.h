#pragma once
// A page of the chapter valdemar shown through the real page manager on a device, and what the
// tests read back: nodes by path, the sounds playing in the general group, skeleton tracks.

#include "../../Pages/PageFixture.h"
#include "Managers/ORVAudioManager.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace orvtest {

class Valdemar {
public:
    explicit Valdemar(const std::string& device = "ipad") : run(device), device(device) {}
    // The manager knows its device from its first use: the next test starts afresh.
    ~Valdemar() { ORVManager::destroyInstance(); }
    Valdemar(const Valdemar&) = delete;
    Valdemar& operator=(const Valdemar&) = delete;

    // Page N of the device's book (the phone numbers its pages its own way), as class T.
    template <class T = stage::Node> T* show(int page) {
        run.moveTo("valdemar", page);
        return dynamic_cast<T*>(run.show("ORV/escenas/" + device + "/valdemar/valdemar_p" +
                                         std::to_string(page) + "_" + device + ".csb"));
    }
    stage::Node* page() { return run.manager()->currentPageNode; }

    // The node at a path of child names below `from` (the page when null).
    template <class T = stage::Node> T* node(const std::string& path, stage::Node* from = nullptr) {
        stage::Node* n = from ? from : page();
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
    // A touch that begins (its began callbacks have run when this returns) and is lifted later.
    void down(const stage::Vec2& p, int id = 1) { run.h.touchDown(id, p); }
    void up(const stage::Vec2& p, int id = 1) { run.h.touchUp(id, p); }

    // The channels of the general group that play `sound` (a sound nobody loaded plays nowhere).
    static std::vector<FMOD::Channel*> channelsOf(FMOD::Sound* sound) {
        std::vector<FMOD::Channel*> found;
        FMOD::ChannelGroup* group = ORVAudioManager::sharedORVAudioManager()->generalGroup;
        int count = 0;
        if (!sound || !group || group->getNumChannels(&count) != FMOD_OK) return found;
        for (int i = 0; i < count; ++i) {
            FMOD::Channel* channel = nullptr;
            FMOD::Sound* playing = nullptr;
            if (group->getChannel(i, &channel) == FMOD_OK && channel->getCurrentSound(&playing) == FMOD_OK &&
                playing == sound)
                found.push_back(channel);
        }
        return found;
    }
    static int playing(FMOD::Sound* sound) { return static_cast<int>(channelsOf(sound).size()); }

    // The animation of a track's current entry, "" when the track is empty.
    static std::string animation(const skeleton::SkeletonAnimation* spine, int track = 0) {
        const skeleton::TrackEntry* entry = spine ? spine->getCurrent(track) : nullptr;
        return entry ? entry->getAnimation()->getName() : "";
    }
    // The point of the design area where a node's origin stands.
    static stage::Vec2 worldOf(const stage::Node* node) {
        return node->convertToWorldSpace(stage::Vec2::ZERO);
    }

    stage::Size visible() const { return stage::Director::getInstance()->getVisibleSize(); }
    stage::testing::LogCapture& logs() { return run.h.logs(); }

    BookRun run;
    const std::string device;

private:
    bool fixtureAdded = false;
};

} // namespace orvtest
