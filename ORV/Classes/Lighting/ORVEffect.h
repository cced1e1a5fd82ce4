#pragma once
// A shader effect: a program state of its own built from a fragment-shader file with the stock
// sprite vertex shader, rebuilt in place when the graphics context is recreated.

#include "stage/base/Ref.h"

#include <string>

namespace stage {
class EventListenerCustom;
class ProgramState;
} // namespace stage

class ORVEffect : public stage::Ref {
public:
    ~ORVEffect() override;

    // Reads the file through the search paths and builds the program and its state. False (and
    // no state) when the file is missing or empty, or, with a GL context, the program fails.
    bool initGLProgramState(const std::string& fragmentFilename);
    stage::ProgramState* getGLProgramState() const { return _glprogramstate; }

protected:
    ORVEffect();

    stage::ProgramState* _glprogramstate = nullptr;
    std::string _fragSource;
    stage::EventListenerCustom* _backgroundListener = nullptr;

private:
    void rebuildProgram();
};
