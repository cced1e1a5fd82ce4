/*
 * Copies the given bytes into the request; null or zero size empties the body.
 */
#include "stage/network/HttpRequest.h"

namespace stage {

void HttpRequest::setRequestData(const char* data, std::size_t size) {
    if (!data || size == 0) {
        _requestData.clear();
        return;
    }
    _requestData.assign(data, data + size);
}

} // namespace stage
