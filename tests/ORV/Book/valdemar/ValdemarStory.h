#pragma once
// A page of the chapter valdemar shown through the real page manager on a device, and what the
// tests read back: nodes by path, the sounds playing in the general group, skeleton tracks.

#include "../StoryFixture.h"
#include "Managers/ORVAudioManager.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonCache.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <utility>

#include <string>
#include <vector>

namespace orvtest {

class Valdemar : public Story {
public:
    explicit Valdemar(const std::string& device = "ipad") : Story(device) {}
    ~Valdemar() {
        if (folder.empty()) return;
        stage::FileUtils* files = stage::FileUtils::getInstance();
        files->setDefaultResourceRootPath(bookRoot);
        files->setSearchPaths(bookPaths);
        files->purgeCachedEntries();
        skeleton::SkeletonCache::removeUnused();
        std::filesystem::remove_all(folder);
    }
    Valdemar(const Valdemar&) = delete;
    Valdemar& operator=(const Valdemar&) = delete;

    // A folder searched before the book for this test's life: files put there stand in for the
    // book's own (it becomes the resource root, the book's folders follow it). Its path ends in a
    // slash.
    const std::string& fixtureFolder() {
        if (!folder.empty()) return folder;
        folder = (std::filesystem::temp_directory_path() /
                  ("orv-valdemar-" + std::to_string(getpid()) + "-" + std::to_string(++made)))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
        stage::FileUtils* files = stage::FileUtils::getInstance();
        bookRoot = files->getDefaultResourceRootPath();
        bookPaths = files->getSearchPaths();
        std::vector<std::string> paths;
        for (const std::string& entry : bookPaths)
            paths.push_back(!entry.empty() && entry.front() == '/' ? entry : bookRoot + "/" + entry);
        paths.push_back(bookRoot);
        files->setDefaultResourceRootPath(folder);
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        return folder;
    }
    // The book's file `from` copied into the fixture folder as `to`, each text replaced on the way.
    void copyFile(const std::string& from, const std::string& to,
                  const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
        std::ifstream in(run.h.resourceRoot() + "/" + from, std::ios::binary);
        ASSERT_TRUE(in) << from;
        std::stringstream text;
        text << in.rdbuf();
        std::string body = text.str();
        for (const auto& [old, now] : replacements) {
            const std::size_t at = body.find(old);
            ASSERT_NE(at, std::string::npos) << old << " in " << from;
            for (std::size_t i = at; i != std::string::npos; i = body.find(old, i + now.size()))
                body.replace(i, old.size(), now);
        }
        const std::string path = fixtureFolder() + to;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << body;
        stage::FileUtils::getInstance()->purgeCachedEntries();
        // Skeletons parsed before under the same name would be taken from the cache.
        skeleton::SkeletonCache::removeUnused();
    }
    // A skeleton of the book (folder like "Spines/valdemar/p2/") under the name `to`, its JSON
    // edited; the atlas and its picture come along.
    void copySkeleton(const std::string& dir, const std::string& from, const std::string& to,
                      const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
        copyFile(dir + from + ".json", dir + to + ".json", replacements);
        copyFile(dir + from + ".atlas", dir + to + ".atlas");
        std::ifstream atlas(run.h.resourceRoot() + "/" + dir + from + ".atlas");
        std::string picture;
        while (picture.empty() && std::getline(atlas, picture)) {
        }
        if (!picture.empty()) copyFile(dir + picture, dir + picture);
    }

    // Page N of the device's book (the phone numbers its pages its own way), as class T.
    template <class T = stage::Node> T* show(int page) { return Story::show<T>("valdemar", page); }
    stage::Node* page() { return run.manager()->currentPageNode; }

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

    // The centre of a node's box (a skeleton's: its attachments'), in the design area.
    static stage::Vec2 centreOf(const stage::Node* node) {
        const stage::Rect box = node->getBoundingBox();
        const stage::Vec2 centre(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
    }

    // The animation of a track's current entry, "" when the track is empty.
    static std::string animation(const skeleton::SkeletonAnimation* spine, int track = 0) {
        const skeleton::TrackEntry* entry = spine ? spine->getCurrent(track) : nullptr;
        return entry ? entry->getAnimation()->getName() : "";
    }
    // The point of the design area where a node's origin stands.
    static stage::Vec2 worldOf(const stage::Node* node) {
        return node->convertToWorldSpace(stage::Vec2::ZERO);
    }

private:
    std::string folder;
    std::string bookRoot;
    std::vector<std::string> bookPaths;
    static inline int made = 0;
};

} // namespace orvtest
