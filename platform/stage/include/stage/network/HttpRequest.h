#pragma once
// One HTTP request: address, method, tag, headers, body and the function its response goes to.

#include "stage/base/Ref.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace stage {

class HttpClient;
class HttpResponse;

// Runs on the main thread. The response is valid only during the call (retain it to keep it).
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// Create with new (one reference), fill in, hand to HttpClient::send and release. The client keeps
// its own reference until the response has been delivered. Change nothing after sending.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };

    HttpRequest() = default;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // Any text that tells the caller's responses apart; read back from the response.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // Each entry is one "Name: value" line; a line holding a line break is not sent.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    // The body of a POST (binary-safe).
    void setRequestData(const char* data, std::size_t size);
    const std::vector<char>& getRequestData() const { return _requestData; }

    void setResponseCallback(const HttpResponseCallback& callback) { _callback = callback; }
    const HttpResponseCallback& getResponseCallback() const { return _callback; }

private:
    Type _type = Type::GET;
    std::string _url;
    std::string _tag;
    std::vector<std::string> _headers;
    std::vector<char> _requestData;
    HttpResponseCallback _callback;
};

} // namespace stage
