#pragma once
// The start-up campaign: downloads the campaign description once per run, decides whether its
// page may open before the book, fetches its picture, and keeps the decision in the stored settings.

#include <cstdint>
#include <functional>
#include <string>

namespace stage {
class HttpResponse;
class UserDefault;
} // namespace stage

class ORVBookModel;

class ORVInAppCampaignManager {
public:
    static constexpr const char* JSON_TAG = "JSON POST request campaign";
    static constexpr const char* IMAGE_TAG = "campaignImage";

    static ORVInAppCampaignManager* getInstance();
    // The manager if it exists, without creating it.
    static ORVInAppCampaignManager* existingInstance();
    // Releases the manager; answers and writes it started end without touching anything.
    static void destroyInstance();
    // The folder the description and the pictures are published in: site root + "campaigns_inApp/".
    static std::string descriptionFolder();

    // Keeps the book and requests the description.
    void start(ORVBookModel* book);
    bool canShowCampaign() const { return canShow && !shown; }
    void setCampaignHasBeenShown(bool value) { shown = value; }
    void setCanShowCampaign(bool value);
    std::string getImagePath() const { return campaignFolder + imageFileName; }
    const std::string& getLink() const { return link; }
    // Decides on a downloaded description (the body as text, up to its first zero byte) and, for
    // a new campaign, requests its picture.
    void parseJson(const std::string& text);

private:
    ORVInAppCampaignManager();
    ~ORVInAppCampaignManager();
    ORVInAppCampaignManager(const ORVInAppCampaignManager&) = delete;
    ORVInAppCampaignManager& operator=(const ORVInAppCampaignManager&) = delete;

    void createCampaignFolder();
    void onHttpRequestCompleted(stage::HttpResponse* response, bool description);
    void processJsonResponse(stage::HttpResponse* response);
    void downloadImage(const std::string& tag, const std::string& address);
    void processImageResponse(stage::HttpResponse* response);
    void onWriteImageFinished(const std::string& tag, bool ok);
    // Runs `step` only when the manager that asked for it is still the live one.
    static void ifAlive(std::uint64_t serial, const std::function<void(ORVInAppCampaignManager*)>& step);

    ORVBookModel* book = nullptr;
    stage::UserDefault* settings = nullptr;
    std::string campaignFolder;
    std::string imageFileName;
    std::string storedName;
    int storedVersion = 0;
    std::string newName;
    bool active = false;
    std::string link;
    std::string language;
    std::string imageAddress;
    int newVersion = 0;
    bool canShow = false;
    bool shown = false;
    std::uint64_t serial = 0;

    static ORVInAppCampaignManager* _instance;
};
