#pragma once
// UTF-8 checks for text that arrives from outside and must survive being written as XML or a
// property list.

#include <string_view>

namespace stage {

// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or code
// points past U+10FFFF.
bool isValidUtf8(std::string_view text);

} // namespace stage
