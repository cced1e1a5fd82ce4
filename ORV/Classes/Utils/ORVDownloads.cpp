/*
 * Wraps the HTTP client for simple GET requests and turns response bodies into strings. Callers
 * build an address on siteRoot, pass it to get, and use the other functions on the response in
 * their completion.
 */
#include "Utils/ORVDownloads.h"

#include "Utils/ORVConfig.h"
#include "stage/network/HttpClient.h"
#include "stage/network/HttpRequest.h"
#include "stage/network/HttpResponse.h"

std::string ORVDownloads::siteRoot() {
    std::string root = ORVConfig::getString("siteRoot", stage::HttpClient::getInstance()->getSiteRoot());
    // The empty test must come first, since back() needs a character; an empty root becomes "/".
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

void ORVDownloads::get(const std::string& url, const std::string& tag,
                       std::function<void(stage::HttpResponse* response)> completion) {
    auto* request = new stage::HttpRequest();
    request->setRequestType(stage::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(tag);
    request->setResponseCallback(
        [completion = std::move(completion)](stage::HttpClient*, stage::HttpResponse* response) {
            // An empty completion is allowed; the answer is then dropped.
            if (completion) completion(response);
        });
    stage::HttpClient::getInstance()->send(request);
    // Gives up the reference held since new; the client keeps the request from here on.
    request->release();
}

bool ORVDownloads::succeeded(const stage::HttpResponse* response) {
    return response && response->isSucceed();
}

std::string ORVDownloads::bodyBytes(const stage::HttpResponse* response) {
    if (!response) return {};
    const std::vector<char>& data = *response->getResponseData();
    return std::string(data.begin(), data.end());
}

std::string ORVDownloads::bodyText(const stage::HttpResponse* response) {
    std::string text = bodyBytes(response);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}
