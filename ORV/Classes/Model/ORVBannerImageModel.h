#pragma once
// One banner as the menu shows it: its picture's path and the link a tap opens.

#include <string>

class ORVBannerImageModel {
public:
    ORVBannerImageModel() = default;
    ORVBannerImageModel(std::string key, std::string file_name, std::string path, std::string source,
                        std::string link)
        : key(std::move(key)), file_name(std::move(file_name)), path(std::move(path)),
          source(std::move(source)), link(std::move(link)) {}

    const std::string& getPath() const { return path; }
    const std::string& getLink() const { return link; }

    std::string key;
    std::string file_name;
    std::string path;
    std::string source;
    std::string link;
};
