/*
 * Builds a program state from a fragment file and keeps it together with the source text. A
 * listener registered in the constructor uses that text to rebuild the same program when the
 * renderer is recreated, so whoever holds the state can go on using it. Until a state has been
 * built, the listener's call does nothing.
 */
#include "Lighting/ORVEffect.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/io/FileUtils.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"

ORVEffect::ORVEffect() {
    _backgroundListener = stage::EventListenerCustom::create(
        stage::Renderer::EVENT_RENDERER_RECREATED, [this](stage::EventCustom*) { rebuildProgram(); });
    _backgroundListener->retain();
    stage::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        _backgroundListener, -1);
}

// The callback captures this, so the listener has to leave the dispatcher before the object is
// gone. The last release matches the retain in the constructor.
ORVEffect::~ORVEffect() {
    if (_glprogramstate) _glprogramstate->release();
    // The engine may already be gone (its dispatcher then dropped the listener).
    if (_backgroundListener->isRegistered())
        if (stage::Director* director = stage::Director::existingInstance())
            director->getEventDispatcher()->removeEventListener(_backgroundListener);
    _backgroundListener->release();
}

bool ORVEffect::initGLProgramState(const std::string& fragmentFilename) {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fragmentFilename);
    if (path.empty()) return false;
    std::string source = files->getStringFromFile(path);
    if (source.empty()) return false;
    stage::Program* program =
        stage::Program::createWithSource(stage::stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, source);
    if (!program) return false;
    stage::ProgramState* state = stage::ProgramState::create(program);
    if (!state) return false;
    // Fields change only after every step has succeeded, so a failed second call leaves the
    // earlier state and its matching source in place.
    _fragSource = std::move(source);
    state->retain();
    if (_glprogramstate) _glprogramstate->release();
    _glprogramstate = state;
    return true;
}

void ORVEffect::rebuildProgram() {
    if (!_glprogramstate) return;
    stage::Program* program = _glprogramstate->getProgram();
    // The uniform values stay in the state; only the GL objects are made again.
    program->reset();
    program->initWithSource(stage::stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, _fragSource);
    program->link();
    program->updateUniforms();
}
