#pragma once
// Scripted touches for headless runs: lines "at SECONDS down|move|up X Y" in design coordinates.

#include "stage/base/Vec.h"

#include <string>
#include <vector>

struct ScriptedTouch {
    enum class Phase { Down, Move, Up };
    double at = 0;
    Phase phase = Phase::Down;
    stage::Vec2 point;
};

class TouchScript {
public:
    // Blank lines and lines starting with '#' are skipped; a malformed line is an error naming it.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);
    // The touches due by `now` (seconds since the run began), each once, in file order.
    std::vector<ScriptedTouch> due(double now);
    bool finished() const { return _next >= _touches.size(); }

private:
    std::vector<ScriptedTouch> _touches;
    std::size_t _next = 0;
};
