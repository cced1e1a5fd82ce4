/*
 * Owns a block of raw bytes on the malloc heap. Copying allocates a new buffer and hands it to
 * fastSet, while moves and takeBuffer pass the existing pointer on. Whenever these functions leave
 * the pointer null, they set the size to 0 as well.
 */
#include "stage/base/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace stage {

const Data Data::Null;

Data::Data(const Data& other) {
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        std::swap(_bytes, other._bytes);
        std::swap(_size, other._size);
    }
    return *this;
}

Data::~Data() {
    clear();
}

void Data::copy(const void* bytes, std::size_t size) {
    if (!bytes || size == 0) {
        clear();
        return;
    }
    // The old buffer is freed only inside fastSet, after the memcpy, so bytes may point into this
    // object's own data.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) {
        clear();
        return;
    }
    std::memcpy(buffer, bytes, size);
    fastSet(buffer, size);
}

// Takes ownership of bytes, which must come from malloc because clear hands it to free.
void Data::fastSet(unsigned char* bytes, std::size_t size) {
    // For the buffer already held only the size changes; clear would free the very bytes being
    // kept.
    if (bytes == _bytes) {
        _size = bytes ? size : 0;
        return;
    }
    clear();
    _bytes = bytes;
    _size = bytes ? size : 0;
}

// The caller becomes the owner and must release the result with free.
unsigned char* Data::takeBuffer(std::size_t* size) {
    unsigned char* bytes = _bytes;
    if (size) *size = _size;
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

std::string Data::toString() const {
    return _size ? std::string(reinterpret_cast<const char*>(_bytes), _size) : std::string();
}

bool Data::operator==(const Data& other) const {
    return _size == other._size && (_size == 0 || std::memcmp(_bytes, other._bytes, _size) == 0);
}

} // namespace stage
