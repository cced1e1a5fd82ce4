#pragma once
// Puts a fragment-shader file on any drawable node, sprite or skeleton, with the stock vertex
// shader that suits it.

#include <string>

namespace stage {
class Node;
class Program;
class ProgramState;
} // namespace stage

class ORVShaders {
public:
    // A new state (autoreleased) of the file's program: the skeleton vertex shader (model-view
    // applied) for a skeleton, the world-space sprite one otherwise. Null, with one log line, when
    // the file is missing or empty or the program fails to build.
    static stage::ProgramState* initGLProgramState(const std::string& fragmentFilename, bool isSpine);
    // Gives the node a state of the file's program; false (the node keeps its drawing) on failure.
    static bool installShader(stage::Node* node, const std::string& fragmentFilename);
    // Puts the node back on its own stock drawing.
    static void removeShader(stage::Node* node);
    // Whether the node is a skeleton animation node; false for null.
    static bool isSpine(const stage::Node* node);
    // Whether the state draws with the program of that file.
    static bool isProgramOf(const stage::ProgramState* state, const std::string& fragmentFilename);
};
