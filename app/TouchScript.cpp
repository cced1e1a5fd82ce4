#include "TouchScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

bool TouchScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the touch script " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

bool TouchScript::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        ScriptedTouch touch;
        std::string phase;
        std::string rest;
        if (first != "at" || !(words >> touch.at >> phase >> touch.point.x >> touch.point.y) ||
            (words >> rest) || touch.at < 0) {
            error =
                "touch script line " + std::to_string(number) + ": expected 'at SECONDS down|move|up X Y'";
            return false;
        }
        if (phase == "down")
            touch.phase = ScriptedTouch::Phase::Down;
        else if (phase == "move")
            touch.phase = ScriptedTouch::Phase::Move;
        else if (phase == "up")
            touch.phase = ScriptedTouch::Phase::Up;
        else {
            error = "touch script line " + std::to_string(number) + ": unknown phase '" + phase + "'";
            return false;
        }
        _touches.push_back(touch);
    }
    std::stable_sort(_touches.begin(), _touches.end(),
                     [](const ScriptedTouch& a, const ScriptedTouch& b) { return a.at < b.at; });
    return true;
}

std::vector<ScriptedTouch> TouchScript::due(double now) {
    std::vector<ScriptedTouch> result;
    while (_next < _touches.size() && _touches[_next].at <= now)
        result.push_back(_touches[_next++]);
    return result;
}
