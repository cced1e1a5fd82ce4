#pragma once
// Scripted input for headless runs, in design coordinates (y up). Lines before the first `page`
// line count from the start of the run:
//
//     at SECONDS down|move|up X Y
//
// A `page CHAPTER N` line starts a block that waits until that page has entered (no transition
// running); the block's times count from then and it plays only while that page is current:
//
//     at T tap X Y                     a press and a release 0.05 s later
//     at T drag X1 Y1 X2 Y2 S          a press, a move every frame for S seconds, a release
//     at T swipe left|right [Y]        the turning swipe across the visible width in 0.15 s
//     at T shot NAME [differs BASE [X Y W H]]   a picture of the frame (the program ignores differs)
//     at T tilt X Y                    the device's tilt reading
//     at T down|move|up X Y            single touch phases

#include "stage/base/Geometry.h"
#include "stage/base/Vec.h"

#include <string>
#include <vector>

// What the run shows when the script is advanced.
struct ShownPage {
    const void* identity = nullptr; // a new value for every visit of a page; null: none entered
    bool settled = false;           // entered and no transition runs
    std::string chapter;
    int page = 0;
};

// One thing for the runner to do in this frame: touches and tilts before the frame, shots after it.
struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tilt, Shot };
    Kind kind = Kind::Down;
    stage::Vec2 point; // touch location, or the tilt reading
    std::string name;  // the shot's name
    int line = 0;
};

class TouchScript {
public:
    // Blocks without a page lines wait this long for their page after the previous block ended.
    static constexpr double PAGE_WAIT_SECONDS = 40.0;
    static constexpr double TAP_SECONDS = 0.05;
    static constexpr double SWIPE_SECONDS = 0.15;

    // Blank lines and lines starting with '#' are skipped; a malformed line is an error naming it.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);

    // The events due at `now` (seconds since the run began) for the page on screen; the visible
    // area places swipes. A block whose page does not come, or goes before its last line, stops
    // the script: failed() turns true with the message.
    std::vector<ScriptEvent> advance(double now, const ShownPage& shown, const stage::Vec2& visibleOrigin,
                                     const stage::Size& visibleSize);

    bool finished() const;
    bool failed() const { return !_failure.empty(); }
    const std::string& failure() const { return _failure; }
    // The run time at which the last event was handed out.
    double lastEventTime() const { return _lastEventTime; }
    // Messages for the log since the last call (a block starting).
    std::vector<std::string> takeNotes();

private:
    struct Item {
        enum class Kind { Down, Move, Up, Tap, Drag, Swipe, Shot, Tilt };
        Kind kind = Kind::Down;
        int line = 0;
        double at = 0;
        stage::Vec2 from, to;
        double seconds = 0;
        bool left = true;
        bool hasY = false;
        std::string name;
    };
    struct Block {
        int line = 0; // 0: the lines before the first page line
        std::string chapter;
        int page = 0;
        std::vector<Item> items;
    };
    // A press that runs over several frames.
    struct Gesture {
        int line = 0;
        double start = 0, seconds = 0;
        stage::Vec2 from, to;
    };

    bool parseItem(std::istringstream& words, int number, Item& item, std::string& error);
    void startItem(const Item& item, double start, const stage::Vec2& origin, const stage::Size& visible,
                   std::vector<ScriptEvent>& out);
    void runGestures(double now, std::vector<ScriptEvent>& out);
    void fail(int line, const Block& block, const ShownPage& shown);

    Block _preamble;
    std::size_t _preambleNext = 0;
    std::vector<Block> _blocks;
    std::size_t _block = 0; // the block being waited for or played
    bool _playing = false;  // the current block's page has come
    std::size_t _itemNext = 0;
    double _blockStart = 0;
    double _waitFrom = 0;        // when the previous block ended
    const void* _seen = nullptr; // the last page visit looked at
    const void* _blockPage = nullptr;
    std::vector<Gesture> _gestures;
    std::string _failure;
    double _lastEventTime = 0;
    std::vector<std::string> _notes;
};
