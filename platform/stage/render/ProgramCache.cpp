/*
 * Keeps one compiled Program per key and builds the stock ones from a source table the first time
 * they are asked for. Lookups go through findStock, whose result is both the row in that table and
 * the slot in _stockPrograms and _stockStates. _programs owns a reference to each program,
 * _stockPrograms only mirrors it for quick access, and _stockStates owns the states made for stock
 * programs. The renderer relies on those states staying alive as long as the cache does.
 */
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

using namespace stock;
// A row's position is its slot number in the per-stock arrays. Rows may share a shader source and
// still yield separate programs, since each key is built on its own.
const StockSource STOCK[] = {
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
        {POSITION_TEXTURE_COLOR_NO_MVP_MULTI, POSITION_TEXTURE_COLOR_NO_MVP_MULTI_VERT,
         POSITION_TEXTURE_COLOR_MULTI_FRAG},
};
constexpr std::size_t STOCK_COUNT = sizeof STOCK / sizeof STOCK[0];
static_assert(STOCK_COUNT <= 16);

// Nodes ask by the constants of StockPrograms.h, so the pointer is tried before the text.
int findStock(std::string_view key) {
    for (std::size_t i = 0; i < STOCK_COUNT; ++i)
        if (key.data() == STOCK[i].key) return static_cast<int>(i);
    // A key copied into a std::string, as getProgram receives it, has another address, so only its
    // text can match.
    for (std::size_t i = 0; i < STOCK_COUNT; ++i)
        if (key == STOCK[i].key) return static_cast<int>(i);
    return -1;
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

// _stockPrograms is not released here because it borrows the references held by _programs.
ProgramCache::~ProgramCache() {
    for (ProgramState* state : _stockStates)
        if (state) state->release();
    for (auto& entry : _programs)
        entry.second->release();
}

Program* ProgramCache::getProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second;
    return createStock(key);
}

// The new program is retained once, for _programs. A failed build stores nothing, so the next
// request tries again.
Program* ProgramCache::createStock(const std::string& key) {
    const int index = findStock(key);
    if (index < 0) return nullptr;
    Program* program = Program::createWithSource(STOCK[index].vertex, STOCK[index].fragment);
    if (!program) return nullptr;
    program->retain();
    _programs[key] = program;
    _stockPrograms[index] = program;
    return program;
}

Program* ProgramCache::getStockProgram(std::string_view key) {
    const int index = findStock(key);
    if (index < 0) return nullptr;
    if (Program* program = _stockPrograms[index]) return program;
    return getProgram(STOCK[index].key);
}

// ProgramState::create returns an autoreleased state, so the retain is what keeps it in the slot.
// Later calls return the same object.
ProgramState* ProgramCache::getStockState(std::string_view key) {
    const int index = findStock(key);
    if (index < 0) return nullptr;
    if (ProgramState* state = _stockStates[index]) return state;
    ProgramState* state = ProgramState::create(getStockProgram(key));
    if (!state) return nullptr;
    state->retain();
    _stockStates[index] = state;
    return state;
}

bool ProgramCache::isStockState(const ProgramState* state) const {
    if (!state) return false;
    for (const ProgramState* stock : _stockStates)
        if (stock == state) return true;
    return false;
}

void ProgramCache::addProgram(Program* program, const std::string& key) {
    if (!program) return;
    // Retaining before the old entry is released keeps the program alive when it is added again
    // under the same key.
    program->retain();
    auto it = _programs.find(key);
    const int index = findStock(key);
    if (index >= 0) _stockPrograms[index] = program;
    if (it != _programs.end()) {
        it->second->release();
        it->second = program;
    } else {
        _programs[key] = program;
    }
}

// Programs are rebuilt in place, so pointers held by states and by the slots stay valid. Programs
// under keys outside the stock table are left alone.
void ProgramCache::reloadDefaultPrograms() {
    for (auto& entry : _programs) {
        const int index = findStock(entry.first);
        if (index >= 0) {
            entry.second->reset();
            entry.second->initWithSource(STOCK[index].vertex, STOCK[index].fragment);
        }
    }
}

} // namespace stage
