#pragma once
// What the desktop host does around the book: answers alerts and logs opened links in headless
// runs, delivers push payloads from a file, and hands the book's audio suspend/resume entry points
// to the window.

#include <string>

class ORVHostServices {
public:
    // answerAlerts: "positive", "negative" or "" (leave alerts open).
    static void install(bool headless, const std::string& answerAlerts);
    static void deliverPushFile(const std::string& path);
    // Once per frame, before the director's frame: answers queued alerts.
    static void pump();
};
