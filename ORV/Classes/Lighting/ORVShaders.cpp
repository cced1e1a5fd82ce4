/*
 * Builds programs from fragment-shader files, caches them and hands nodes a fresh state for each
 * installation. The file is read again on every request and its text compared with the cached
 * text, so an edited shader takes effect at the next install without a restart. The cache key
 * includes the vertex kind, because the same fragment file yields different programs for sprites
 * and skeletons. Nodes already drawing keep their old program until a new state is set on them.
 */
#include "Lighting/ORVShaders.h"

#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Node.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramState.h"
#include "stage/render/StockPrograms.h"

#include <map>
#include <string>
#include <utility>

namespace {
// Source is the exact text the program was built from, and the cache owns one reference to the
// program.
struct CachedProgram {
    std::string source;
    stage::Program* program = nullptr;
};

// One program per file and vertex kind, rebuilt when the file's text changes; every node gets a
// state of its own. The cache holds its programs for the run, so a state's program tells its file.
std::map<std::pair<std::string, bool>, CachedProgram>& programs() {
    // Allocated once and never deleted, so no destructor of the map runs at exit.
    static auto* cache = new std::map<std::pair<std::string, bool>, CachedProgram>();
    return *cache;
}
} // namespace

stage::ProgramState* ORVShaders::initGLProgramState(const std::string& fragmentFilename, bool isSpine) {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fragmentFilename);
    const std::string source = path.empty() ? std::string() : files->getStringFromFile(path);
    if (source.empty()) {
        stage::log("ORVShaders: no shader \"%s\"", fragmentFilename.c_str());
        return nullptr;
    }
    // The lookup creates an empty entry for a new key. If the build then fails, the program stays
    // null and the next request tries again.
    CachedProgram& cached = programs()[{fragmentFilename, isSpine}];
    // If new text does not build, the call returns null but the entry keeps its earlier program
    // and text.
    if (!cached.program || cached.source != source) {
        stage::Program* program =
            stage::Program::createWithSource(isSpine ? stage::stock::POSITION_TEXTURE_A8_COLOR_VERT
                                                     : stage::stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT,
                                             source);
        if (!program) {
            stage::log("ORVShaders: the shader \"%s\" does not build", fragmentFilename.c_str());
            return nullptr;
        }
        // A replaced program lives on with the states that still use it.
        program->retain();
        if (cached.program) cached.program->release();
        cached.source = source;
        cached.program = program;
    }
    // States are not shared, so uniforms set for one node do not leak into another that uses the
    // same program.
    return stage::ProgramState::create(cached.program);
}

bool ORVShaders::installShader(stage::Node* node, const std::string& fragmentFilename) {
    if (!node) return false;
    stage::ProgramState* state = initGLProgramState(fragmentFilename, isSpine(node));
    if (!state) return false;
    node->setProgramState(state);
    return true;
}

void ORVShaders::removeShader(stage::Node* node) {
    if (node) node->setProgramState(nullptr);
}

bool ORVShaders::isSpine(const stage::Node* node) {
    return node && skeleton::SkeletonAnimation::isSkeletonAnimation(node);
}

// Compares with the cached program of either vertex kind. Once a file has been rebuilt, states
// made from its earlier text no longer match.
bool ORVShaders::isProgramOf(const stage::ProgramState* state, const std::string& fragmentFilename) {
    if (!state) return false;
    for (const auto& [key, cached] : programs())
        if (key.first == fragmentFilename && cached.program == state->getProgram()) return true;
    return false;
}
