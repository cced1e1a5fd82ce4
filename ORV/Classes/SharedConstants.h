#pragma once
// The block of named strings several units read: the music event, the maker's links, the share picture.

#include <string>

struct SharedConstants {
    const std::string musicEventPath = "event:/Zandu3/Zandu3";
    // When not empty, the device kind for every screen.
    const std::string forcedDevice = "";
    const std::string newsletterLink = "https://orv.example/newsletter";
    const std::string twitterLink = "https://orv.example/social/twitter";
    const std::string newsBlogLinkEs = "https://orv.example/blog/es";
    const std::string newsBlogLinkEn = "https://orv.example/blog/en";
    const std::string pinterestLink = "https://orv.example/social/pinterest";
    const std::string facebookLink = "https://orv.example/social/facebook";
    const std::string supportEmail = "support@orv.example";
    const std::string siteLink = "https://orv.example/";
    const std::string sponsorshipLinkEs = "https://orv.example/sponsor/es";
    const std::string sponsorshipLinkEn = "https://orv.example/sponsor/en";
    const std::string iosDeveloperPageLink = "https://orv.example/store/ios";
    const std::string androidDeveloperPageLink = "https://orv.example/store/android";
    const std::string shareImagePath = "Images/socialImage.jpg";

    // The two access keys are not kept in the program: they are settings, read on demand.
    static std::string accessKey1();
    static std::string accessKey2();
};

// Built when the library loads; every unit sees the same values.
extern const SharedConstants sharedConstants;
