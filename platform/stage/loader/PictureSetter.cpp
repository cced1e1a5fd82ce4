#include "PictureSetter.h"

namespace stage::scenefile {

void setPicture(Node*, const std::string&) {}

} // namespace stage::scenefile
