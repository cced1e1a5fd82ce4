#pragma once
// The outcome of an HTTP request: success, status code, body bytes, error text and the request.

#include "stage/base/Ref.h"

#include <string>
#include <vector>

namespace stage {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Keeps a reference to the request for as long as the response lives.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }

    // The transfer completed and the final status was 2xx.
    bool isSucceed() const { return _succeed; }
    // The final HTTP status after redirects; 0 when no response arrived.
    long getResponseCode() const { return _responseCode; }
    // Exactly the body's bytes: zero bytes stay, nothing is appended. Empty when the transfer
    // failed before it completed (time-out, refused, body over the limit).
    std::vector<char>* getResponseData() { return &_responseData; }
    const std::vector<char>* getResponseData() const { return &_responseData; }
    // Why it failed; empty on success.
    const std::string& getErrorBuffer() const { return _errorBuffer; }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

private:
    HttpRequest* _request = nullptr;
    bool _succeed = false;
    long _responseCode = 0;
    std::vector<char> _responseData;
    std::string _errorBuffer;
};

} // namespace stage
