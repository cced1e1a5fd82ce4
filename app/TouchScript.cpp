/*
 * Turns a text of timed lines into touch, tilt and shot events, handed out frame by frame. parse()
 * sorts the lines into a preamble, timed from the start of the run, and page blocks, timed from
 * the moment their page has settled. advance() is then called once a frame with a time that does
 * not go back: it moves the presses under way, starts the lines that are due and steps through the
 * blocks in order. Taps, drags and swipes become gestures that live on across frames, even past
 * the end of their block. The first failure stops the script for good.
 */
#include "TouchScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {
// Frame times are sums of the frame interval: a line due at 0.5 s must not wait a frame for a
// rounding error.
constexpr double EPSILON = 1e-6;

// Allows no separator or space, and refuses ".." even inside a name, as in "a..b". The cast is
// needed because isalnum is undefined for negative char values.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return name.find("..") == std::string::npos;
}

bool isNumber(double v) {
    return std::isfinite(v);
}

std::string lineError(int number, const std::string& what) {
    return "touch script line " + std::to_string(number) + ": " + what;
}
} // namespace

// An empty file loads as a script with nothing to do, which is finished from the start.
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

// Reads what follows the word "at". Each action reads its own arguments and sets ok and its usage
// text; the shared end then refuses leftover words and builds the message, so a new action needs
// only its own branch.
bool TouchScript::parseItem(std::istringstream& words, int number, Item& item, std::string& error) {
    std::string verb;
    if (!(words >> item.at >> verb) || !isNumber(item.at) || item.at < 0) {
        error = lineError(number, "expected 'at SECONDS' and an action");
        return false;
    }
    item.line = number;
    auto point = [&](stage::Vec2& p) {
        double x = 0, y = 0;
        if (!(words >> x >> y) || !isNumber(x) || !isNumber(y)) return false;
        p = stage::Vec2(static_cast<float>(x), static_cast<float>(y));
        return true;
    };
    bool ok = false;
    std::string usage;
    if (verb == "down" || verb == "move" || verb == "up") {
        item.kind = verb == "down" ? Item::Kind::Down : verb == "move" ? Item::Kind::Move : Item::Kind::Up;
        ok = point(item.from);
        usage = "'at SECONDS down|move|up X Y'";
    } else if (verb == "tap") {
        item.kind = Item::Kind::Tap;
        ok = point(item.from);
        item.to = item.from;
        usage = "'at SECONDS tap X Y'";
    } else if (verb == "drag") {
        item.kind = Item::Kind::Drag;
        ok = point(item.from) && point(item.to) && (words >> item.seconds) && isNumber(item.seconds) &&
             item.seconds > 0;
        usage = "'at SECONDS drag X1 Y1 X2 Y2 SECONDS' with a positive length";
    } else if (verb == "swipe") {
        item.kind = Item::Kind::Swipe;
        std::string direction;
        ok = static_cast<bool>(words >> direction) && (direction == "left" || direction == "right");
        item.left = direction == "left";
        double y = 0;
        if (ok && (words >> y)) {
            ok = isNumber(y);
            item.hasY = true;
            item.from.y = item.to.y = static_cast<float>(y);
        } else if (ok) {
            // Y was left out, and the failed read has set the stream's fail state. Without the
            // reset the check for leftover words below would fail to read too, and trailing text
            // would pass.
            words.clear();
        }
        usage = "'at SECONDS swipe left|right [Y]'";
    } else if (verb == "shot") {
        item.kind = Item::Kind::Shot;
        ok = static_cast<bool>(words >> item.name) && plainName(item.name);
        // "differs BASE [X Y W H]" is for the reader of the pictures; only its form is checked.
        std::string differs, base;
        if (ok && (words >> differs)) {
            ok = differs == "differs" && (words >> base) && plainName(base);
            double r[4];
            int count = 0;
            while (ok && count < 4 && (words >> r[count]))
                ok = isNumber(r[count++]);
            // The rectangle is all or nothing: "differs base 0 0 10" stops at count 3 and is
            // refused. A fifth number is caught by the check for leftover words.
            ok = ok && (count == 0 || count == 4);
            if (count == 0) words.clear();
        } else if (ok) {
            words.clear();
        }
        usage =
            "'at SECONDS shot NAME [differs BASE [X Y W H]]' with names of letters, digits, '-', '_', '.'";
    } else if (verb == "tilt") {
        item.kind = Item::Kind::Tilt;
        ok = point(item.from);
        usage = "'at SECONDS tilt X Y'";
    } else {
        error = lineError(number, "unknown action '" + verb + "'");
        return false;
    }
    std::string rest;
    if (ok && (words >> rest)) ok = false;
    if (!ok) error = lineError(number, "expected " + usage);
    return ok;
}

bool TouchScript::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    Block* current = &_preamble;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "page") {
            Block block;
            block.line = number;
            std::string rest;
            if (!(words >> block.chapter >> block.page) || block.page < 1 || (words >> rest)) {
                error = lineError(number, "expected 'page CHAPTER N'");
                return false;
            }
            // push_back may move the blocks, so current is taken anew right after it; an older
            // pointer into the vector would dangle.
            _blocks.push_back(block);
            current = &_blocks.back();
            continue;
        }
        Item item;
        if (first != "at") {
            error = lineError(number, "expected 'at SECONDS ...' or 'page CHAPTER N'");
            return false;
        }
        if (!parseItem(words, number, item, error)) return false;
        current->items.push_back(item);
    }
    auto byTime = [](const Item& a, const Item& b) { return a.at < b.at; };
    // Lines may stand in any time order in the file, but advance() stops at the first one not yet
    // due. The stable sort keeps lines with equal times in file order, so a down written before an
    // up at the same time stays first.
    std::stable_sort(_preamble.items.begin(), _preamble.items.end(), byTime);
    for (Block& block : _blocks)
        std::stable_sort(block.items.begin(), block.items.end(), byTime);
    return true;
}

// Simple lines become one event. Tap, drag and swipe hand out their Down here and leave the moves
// and the release to runGestures() in later frames. A gesture is timed from `start`, the frame
// that began it, not from the time written in the line.
void TouchScript::startItem(const Item& item, double start, const stage::Vec2& origin,
                            const stage::Size& visible, std::vector<ScriptEvent>& out) {
    ScriptEvent event;
    event.line = item.line;
    event.point = item.from;
    switch (item.kind) {
    case Item::Kind::Down:
        event.kind = ScriptEvent::Kind::Down;
        break;
    case Item::Kind::Move:
        event.kind = ScriptEvent::Kind::Move;
        break;
    case Item::Kind::Up:
        event.kind = ScriptEvent::Kind::Up;
        break;
    case Item::Kind::Tilt:
        event.kind = ScriptEvent::Kind::Tilt;
        break;
    case Item::Kind::Shot:
        event.kind = ScriptEvent::Kind::Shot;
        event.name = item.name;
        break;
    case Item::Kind::Tap:
    case Item::Kind::Drag:
    case Item::Kind::Swipe: {
        Gesture gesture;
        gesture.line = item.line;
        gesture.start = start;
        gesture.from = item.from;
        gesture.to = item.to;
        gesture.seconds = item.kind == Item::Kind::Tap ? TAP_SECONDS : item.seconds;
        if (item.kind == Item::Kind::Swipe) {
            // With the origin at 0 and a width of 1000, a left swipe runs from x = 850 to x = 150.
            // Without a Y it runs three quarters of the way up.
            const float y = item.hasY ? item.from.y : origin.y + visible.height * 0.75f;
            const float near = origin.x + visible.width * 0.15f, far = origin.x + visible.width * 0.85f;
            gesture.from = stage::Vec2(item.left ? far : near, y);
            gesture.to = stage::Vec2(item.left ? near : far, y);
            gesture.seconds = SWIPE_SECONDS;
        }
        event.kind = ScriptEvent::Kind::Down;
        event.point = gesture.from;
        _gestures.push_back(gesture);
        break;
    }
    }
    out.push_back(event);
}

// Moves each press along the straight line between its ends by the share of time passed: 0.075 s
// into a swipe of 0.15 s gives f = 0.5, the midpoint. A press whose ends are equal is just held,
// without moves.
void TouchScript::runGestures(double now, std::vector<ScriptEvent>& out) {
    for (auto it = _gestures.begin(); it != _gestures.end();) {
        const Gesture& g = *it;
        const double t = now - g.start;
        const bool still = g.from == g.to;
        if (t + EPSILON >= g.seconds) {
            // Frames seldom land on the exact end, so a last move reaches the target before the
            // release.
            if (!still) out.push_back({ScriptEvent::Kind::Move, g.to, "", g.line});
            out.push_back({ScriptEvent::Kind::Up, g.to, "", g.line});
            it = _gestures.erase(it);
            continue;
        }
        if (!still) {
            const float f = static_cast<float>(t / g.seconds);
            out.push_back({ScriptEvent::Kind::Move, g.from + (g.to - g.from) * f, "", g.line});
        }
        ++it;
    }
}

// The message is never empty, which is what makes failed() true.
void TouchScript::fail(int line, const Block& block, const ShownPage& shown) {
    _failure = lineError(line, "expected " + block.chapter + " " + std::to_string(block.page) + ", showing " +
                                   (shown.identity ? shown.chapter + " " + std::to_string(shown.page)
                                                   : std::string("no page")));
}

std::vector<ScriptEvent> TouchScript::advance(double now, const ShownPage& shown, const stage::Vec2& origin,
                                              const stage::Size& visible) {
    std::vector<ScriptEvent> out;
    if (failed()) return out;
    // Presses under way first, so a release comes before a press a new line starts.
    runGestures(now, out);
    while (_preambleNext < _preamble.items.size() && _preamble.items[_preambleNext].at <= now + EPSILON)
        startItem(_preamble.items[_preambleNext++], now, origin, visible, out);

    if (_block < _blocks.size()) {
        const Block& block = _blocks[_block];
        if (!_playing) {
            // Each visit is judged once, when it has settled. After a block ends, _seen still
            // holds its page, so the next block waits for a new visit instead of failing on the
            // old one. A new visit to the wrong page fails at once; the time limit covers the case
            // where none comes.
            if (shown.settled && shown.identity && shown.identity != _seen) {
                _seen = shown.identity;
                if (shown.chapter == block.chapter && shown.page == block.page) {
                    _playing = true;
                    _itemNext = 0;
                    _blockStart = now;
                    _blockPage = shown.identity;
                    _notes.push_back("touch script line " + std::to_string(block.line) + ": page " +
                                     block.chapter + " " + std::to_string(block.page));
                } else {
                    fail(block.line, block, shown);
                }
            } else if (now - _waitFrom > PAGE_WAIT_SECONDS) {
                fail(block.line, block, shown);
            }
        }
        if (_playing) {
            // The page left, or a transition began, while lines were still to play; the error
            // names the first of those lines.
            if ((shown.identity != _blockPage || !shown.settled) && _itemNext < block.items.size()) {
                fail(block.items[_itemNext].line, block, shown);
            } else {
                while (_itemNext < block.items.size() &&
                       _blockStart + block.items[_itemNext].at <= now + EPSILON)
                    startItem(block.items[_itemNext++], now, origin, visible, out);
            }
            // A block without lines ends in the same frame its page settles. Ending a block as its
            // last line starts lets a closing swipe turn the page without tripping the check
            // above.
            if (!failed() && _itemNext >= block.items.size()) {
                // The block's last line has started; what it does to the page is the next block's.
                _playing = false;
                ++_block;
                _waitFrom = now;
            }
        }
    }
    // Events already gathered in this frame, the preamble's included, are dropped as well.
    if (failed()) {
        _gestures.clear();
        out.clear();
    }
    if (!out.empty()) _lastEventTime = now;
    return out;
}

// A closing tap still owes its release, hence the check for gestures. After a failure this stays
// false, because the failed block is not passed, so a caller must ask failed() as well.
bool TouchScript::finished() const {
    return _preambleNext >= _preamble.items.size() && _block >= _blocks.size() && _gestures.empty();
}

// The swap empties the member, so each note is handed out once.
std::vector<std::string> TouchScript::takeNotes() {
    std::vector<std::string> notes;
    notes.swap(_notes);
    return notes;
}
