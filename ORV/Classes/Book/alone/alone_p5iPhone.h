#pragma once
// The phone's fifth page of alone: its text over a scratch-off layer.

#include "Pages/ORVStoryPage.h"
#include "Utils/ORVScratch.h"

class alone_p5iPhone : public ORVStoryPage<alone_p5iPhone> {
public:
    static void registerReaders() { ORVReaders::add<ORVScratch>(); }
};

using alone_p5iPhoneReader = stage::ClassReader<alone_p5iPhone>;
