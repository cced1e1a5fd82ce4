#include "stage/render/ProgramCache.h"

#include "stage/render/Program.h"
#include "stage/render/ProgramState.h"
#include "stage/render/StockPrograms.h"

namespace stage {

namespace {
ProgramCache* instance = nullptr;

struct StockSource {
    const char* key;
    const char* vertex;
    const char* fragment;
};

const StockSource* findStock(const std::string& key) {
    using namespace stock;
    static const StockSource table[] = {
        {POSITION_TEXTURE_COLOR, POSITION_TEXTURE_COLOR_VERT, POSITION_TEXTURE_COLOR_FRAG},
        {POSITION_TEXTURE_COLOR_NO_MVP, POSITION_TEXTURE_COLOR_NO_MVP_VERT, POSITION_TEXTURE_COLOR_FRAG},
        {POSITION_TEXTURE_A8_COLOR, POSITION_TEXTURE_A8_COLOR_VERT, POSITION_TEXTURE_A8_COLOR_FRAG},
        {POSITION_TEXTURE_A8_COLOR_NO_MVP, POSITION_TEXTURE_COLOR_NO_MVP_VERT,
         POSITION_TEXTURE_A8_COLOR_FRAG},
        {POSITION_TEXTURE, POSITION_TEXTURE_VERT, POSITION_TEXTURE_FRAG},
        {POSITION_TEXTURE_ALPHA_TEST, POSITION_TEXTURE_VERT, POSITION_TEXTURE_ALPHA_TEST_FRAG},
        {POSITION_TEXTURE_ALPHA_TEST_NO_MV, POSITION_TEXTURE_NO_MVP_VERT, POSITION_TEXTURE_ALPHA_TEST_FRAG},
        {POSITION_COLOR, POSITION_COLOR_VERT, POSITION_COLOR_FRAG},
        {POSITION_COLOR_NO_MVP, POSITION_COLOR_NO_MVP_VERT, POSITION_COLOR_FRAG},
    };
    for (const auto& entry : table)
        if (key == entry.key) return &entry;
    return nullptr;
}
} // namespace

ProgramCache* ProgramCache::getInstance() {
    if (!instance) instance = new ProgramCache();
    return instance;
}

void ProgramCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

ProgramCache::~ProgramCache() {
    for (auto& entry : _stockStates)
        entry.second->release();
    for (auto& entry : _programs)
        entry.second->release();
}

Program* ProgramCache::getProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second;
    return createStock(key);
}

Program* ProgramCache::createStock(const std::string& key) {
    const StockSource* source = findStock(key);
    if (!source) return nullptr;
    Program* program = Program::createWithSource(source->vertex, source->fragment);
    if (!program) return nullptr;
    program->retain();
    _programs[key] = program;
    return program;
}

ProgramState* ProgramCache::getStockState(const std::string& key) {
    auto it = _stockStates.find(key);
    if (it != _stockStates.end()) return it->second;
    if (!findStock(key)) return nullptr;
    ProgramState* state = ProgramState::create(getProgram(key));
    if (!state) return nullptr;
    state->retain();
    _stockStates[key] = state;
    return state;
}

void ProgramCache::addProgram(Program* program, const std::string& key) {
    if (!program) return;
    program->retain();
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs[key] = program;
    }
}

void ProgramCache::reloadDefaultPrograms() {
    for (auto& entry : _programs) {
        if (const StockSource* source = findStock(entry.first)) {
            entry.second->reset();
            entry.second->initWithSource(source->vertex, source->fragment);
        }
    }
}

} // namespace stage
