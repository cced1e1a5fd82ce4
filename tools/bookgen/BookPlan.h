#pragma once
// Reads the demo book's sources and works out every file the built book holds: the sources copied as
// they are, and a job for every picture, text image, sound and video that has to be generated.

#include "Artist.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bookgen {

struct Job {
    std::string path;   // relative to the book's root
    std::string recipe; // everything that shapes the file's bytes: equal recipes give equal files
    std::function<bool(const std::string& fullPath, Artist& artist, std::string& error)> make;
};

class BookPlan {
public:
    // The generator's own description of what the sources do not name, beside the sources.
    static constexpr const char* manifestName = "bookgen.json";
    // The scene check's list of the book's own classes: an input of the tests, not a resource.
    static constexpr const char* classListName = "scene-classes.txt";

    struct Copy {
        std::string path; // relative to the book's root
        std::string from; // full path of the source file
    };

    // False when the sources are faulty; `errors()` then says where. Files of `resourceDirs` (the
    // system's own resources, such as shaders) are copied into the root beside the book's.
    bool read(const std::string& sourceDir, const std::vector<std::string>& resourceDirs = {});

    const std::vector<Copy>& copies() const { return copies_; }
    const std::vector<Job>& jobs() const { return jobs_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    struct Device {
        std::string name;
        int width = 0, height = 0;
        int textW = 0, textH = 0, dialogW = 0, dialogH = 0, thumbW = 0, thumbH = 0;
    };
    struct Picture {
        int width = 0, height = 0;
        std::string source; // the file that asked for it first, for error messages
    };

    bool loadManifest();
    void planBookDescriptions();
    void planScenePictures(const std::string& file);
    void planAtlas(const std::string& file);
    void planParticleTexture(const std::string& file);
    void planBankMusic(const std::string& file);
    void planManifestFiles();
    void requestPicture(const std::string& path, int width, int height, const std::string& source);
    void addPictureJobs();
    void addTextJob(const std::string& path, const Device& device, int height,
                    std::vector<std::string> lines);
    void addCardJob(const std::string& path, int width, int height, std::vector<std::string> lines);
    void addJob(std::string path, std::string recipe,
                std::function<bool(const std::string&, Artist&, std::string&)> make);
    std::string readText(const std::string& relative) const;
    bool sourceHas(const std::string& relative) const;
    // A file of the sources or of the resource folders: no stand-in is made for it.
    bool holds(const std::string& relative) const;
    const Device* deviceOfPath(const std::string& path) const;
    std::string phrase(const std::string& language, const std::string& key) const;
    std::string chapterLabel(const std::string& chapter, const std::string& language) const;

    std::string sourceDir_;
    std::vector<std::string> sourceFiles_;
    std::vector<Copy> copies_;
    std::vector<std::string> resourceFiles_; // sorted
    std::vector<Job> jobs_;
    std::vector<std::string> errors_;
    std::map<std::string, size_t> jobIndex_;
    std::map<std::string, Picture> pictures_;
    std::vector<std::pair<std::string, std::string>> unsizedPictures_; // path, source
    std::vector<std::string> languages_; // of every book description, in first-seen order

    // From the manifest.
    std::vector<Device> devices_;
    std::map<std::string, std::string> paths_;
    int chapterImageW_ = 0, chapterImageH_ = 0;
    std::map<std::string, std::vector<std::string>> textless_;          // device or "all" -> classes
    std::map<std::string, double> tallTexts_;                           // class -> visible heights
    std::map<std::string, std::map<std::string, int>> dialogs_;         // device or "all" -> class -> count
    std::map<std::string, std::map<std::string, std::string>> phrases_; // language -> key -> text
    std::map<std::string, std::map<std::string, std::string>> labels_;  // key -> language -> text
    std::string manifestText_;
};

} // namespace bookgen
