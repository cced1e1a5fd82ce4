#pragma once
// The registry of the page readers, installed once while the intro plays.

class ScenesDeclarations {
public:
    static void loadInstances();
};
