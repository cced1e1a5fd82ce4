#pragma once
// What the banner and campaign downloads share: the site root they fetch from and GET requests
// whose answers arrive on the main thread, with the body as bytes or as text.

#include <functional>
#include <string>

namespace stage {
class HttpResponse;
}

class ORVDownloads {
public:
    // The "siteRoot" setting, else the HTTP client's site root; always ending with "/".
    static std::string siteRoot();
    // Sends a GET of `url` tagged `tag`; `completion` gets the response (possibly null) on the
    // main thread, at a later frame.
    static void get(const std::string& url, const std::string& tag,
                    std::function<void(stage::HttpResponse* response)> completion);
    // Whether the response arrived and the client reports success.
    static bool succeeded(const stage::HttpResponse* response);
    // The body's bytes, with their length.
    static std::string bodyBytes(const stage::HttpResponse* response);
    // The body as text: its bytes up to the first zero byte, if there is one.
    static std::string bodyText(const stage::HttpResponse* response);
};
