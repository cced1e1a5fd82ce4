#pragma once
// Programs by key: the stock programs (made on first request) and any a caller adds.

#include <string>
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
    // Retains the program under the key, replacing (and releasing) an earlier one.
    void addProgram(Program* program, const std::string& key);
    // The state nodes draw with when they have none of their own: one per stock program, never
    // handed to callers that set uniforms (getOrCreateWithProgram gives them another).
    ProgramState* getStockState(const std::string& key);
    // Builds the stock programs again from their sources, in place (after a lost context).
    void reloadDefaultPrograms();

private:
    ProgramCache() = default;
    ~ProgramCache();
    Program* createStock(const std::string& key);

    std::unordered_map<std::string, Program*> _programs;
    std::unordered_map<std::string, ProgramState*> _stockStates;
};

} // namespace stage
