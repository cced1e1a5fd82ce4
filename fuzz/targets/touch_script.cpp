// The touch script of orv-book: parsed as the program reads it, then advanced frame by frame as
// the runner does while pages come and go, until it ends, fails or the time runs out.
#include "FuzzSupport.h"
#include "TouchScript.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TouchScript script;
    std::string error;
    if (!script.parse(orvfuzz::text(data, size), error)) return 0;
    struct Visit {
        const char* chapter;
        int page;
    };
    static const std::array<Visit, 4> pages = {{{"cover", 1}, {"cover", 2}, {"alone", 1}, {"valdemar", 26}}};
    static int identities[pages.size() * 2];
    double now = 0;
    for (int frame = 0; frame < 20000 && !script.finished() && !script.failed(); ++frame) {
        // A page stays for a while, then the next one enters; early frames show none.
        const int visit = frame / 600;
        ShownPage shown;
        if (frame >= 30) {
            const Visit& page = pages[static_cast<std::size_t>(visit) % pages.size()];
            shown.identity = &identities[static_cast<std::size_t>(visit) % std::size(identities)];
            shown.settled = frame % 600 > 20;
            shown.chapter = page.chapter;
            shown.page = page.page;
        }
        script.advance(now, shown, stage::Vec2(0, 0), stage::Size(1536, 2048));
        script.takeNotes();
        // Long scripts jump ahead in larger steps, as a slow machine's frames do.
        now += frame < 4000 ? 1.0 / 60 : 0.5;
    }
    return 0;
}
