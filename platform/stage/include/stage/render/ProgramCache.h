#pragma once
// Programs by key: the stock programs (made on first request) and any a caller adds.

#include <string>
#include <string_view>
#include <unordered_map>

namespace stage {

class Program;
class ProgramState;

class ProgramCache {
public:
    static ProgramCache* getInstance();
    static void destroyInstance();

    // A stock key (stage/render/StockPrograms.h) or one given to addProgram; null otherwise.
    Program* getProgram(const std::string& key);
    // A stock program without building a string for the look-up (null for other keys).
    Program* getStockProgram(std::string_view key);
    // Retains the program under the key, replacing (and releasing) an earlier one.
    void addProgram(Program* program, const std::string& key);
    // The state nodes draw with when they have none of their own: one per stock program, never
    // handed to callers that set uniforms (getOrCreateWithProgram gives them another).
    ProgramState* getStockState(std::string_view key);
    // Whether the state is one of those (they live as long as the cache).
    bool isStockState(const ProgramState* state) const;
    // Builds the stock programs again from their sources, in place (after a lost context).
    void reloadDefaultPrograms();

private:
    ProgramCache() = default;
    ~ProgramCache();
    Program* createStock(const std::string& key);

    std::unordered_map<std::string, Program*> _programs;
    // By the index of the stock table.
    Program* _stockPrograms[16] = {};
    ProgramState* _stockStates[16] = {};
};

} // namespace stage
