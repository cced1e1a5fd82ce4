#pragma once
// An owned, binary-safe byte buffer (file contents, encoded images, downloads).

#include <cstddef>
#include <string>

namespace stage {

class Data {
public:
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;
    ~Data();

    const unsigned char* getBytes() const { return _bytes; }
    unsigned char* getBytes() { return _bytes; }
    std::size_t getSize() const { return _size; }
    // True when the buffer holds no bytes (never set, cleared, or set empty).
    bool isNull() const { return _size == 0; }

    // Copies size bytes.
    void copy(const void* bytes, std::size_t size);
    // Takes ownership of a buffer allocated with malloc (it is freed with free).
    void fastSet(unsigned char* bytes, std::size_t size);
    // Gives up ownership of the buffer (to be freed with free) and leaves this empty.
    unsigned char* takeBuffer(std::size_t* size = nullptr);
    void clear();

    std::string toString() const;
    bool operator==(const Data& other) const;

private:
    unsigned char* _bytes = nullptr;
    std::size_t _size = 0;
};

} // namespace stage
