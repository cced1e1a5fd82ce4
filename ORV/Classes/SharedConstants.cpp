/*
 * Defines the one shared constants object; an access key without a setting reads as "".
 */
#include "SharedConstants.h"

#include "Utils/ORVConfig.h"

const SharedConstants sharedConstants{};

std::string SharedConstants::accessKey1() { return ORVConfig::getString("accessKey1"); }
std::string SharedConstants::accessKey2() { return ORVConfig::getString("accessKey2"); }
