#pragma once
// The candle-lit bookshop of the credits in finger parallax behind a mask, with six buttons that
// open the maker's links as soon as a finger goes down on them.

#include "Pages/ORVStoryPage.h"

class credits_p2 : public ORVStoryPage<credits_p2> {
public:
    static void registerReaders();

    void onEnter() override;
    void openLink(const std::string& link);
    void setLights(stage::Node* parallaxNode);
};

using credits_p2Reader = stage::ClassReader<credits_p2>;
