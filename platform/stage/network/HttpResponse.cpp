/*
 * Holds a reference to its request, which therefore lives at least as long as the response.
 */
#include "stage/network/HttpResponse.h"

#include "stage/network/HttpRequest.h"

namespace stage {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
    if (_request) _request->retain();
}

HttpResponse::~HttpResponse() {
    if (_request) _request->release();
}

} // namespace stage
