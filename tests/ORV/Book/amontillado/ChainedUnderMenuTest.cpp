// The chained Fortunato of amontillado p18 under the menu: everything waits while it is open, and
// the chains and the re-arm after his tap still come once it closes.

#include "../../Menu/MenuFixture.h"
#include "Book/amontillado/AmontilladoReactions.h"
#include "Book/amontillado/View_amontillado_P18_fortunato.h"
#include "Managers/ORVAudioManager.h"
#include "Pages/ORVReaders.h"
#include "skeleton/Animation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvtest;
using stage::Vec2;

namespace {
// Counts how many entries of the audio manager's played effects equal `name`. The list may already
// hold earlier plays, so the test compares with a count it took before.
int plays(const std::string& name) {
    const auto& played = ORVAudioManager::sharedORVAudioManager()->playedFXNames;
    return static_cast<int>(std::count(played.begin(), played.end(), name));
}
float durationOf(const skeleton::SkeletonAnimation* spine, const std::string& name) {
    const skeleton::Animation* animation = spine->findAnimation(name);
    return animation ? animation->getDuration() : 0;
}
} // namespace

TEST(AmontilladoP18, TheMenuOpenedDuringHisTapHoldsTheChainsAndTheReArmUntilItCloses) {
    const std::string chains = "fx_amontillado_p18_encadenado";
    BookHarness book;
    ORVReaders::add<View_amontillado_P18_fortunato>();
    ASSERT_TRUE(moveTo(book, "amontillado", 18));
    auto* chained = dynamic_cast<View_amontillado_P18_fortunato*>(
        book.manager()->currentPageNode->getChildByName("chained"));
    ASSERT_TRUE(chained && chained->spine);
    const float tap = durationOf(chained->spine, "tap");
    const float idle = durationOf(chained->spine, "reposo");
    // A missing "tap" has length 0 and stops the test here, before the waits built on that length
    // lose their meaning.
    ASSERT_GT(tap, AmontilladoReactions::MIX_SECONDS);

    const stage::Rect box = chained->spine->getBoundingBox();
    book.harness().tap(chained->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    ASSERT_FALSE(chained->canAnimate);
    // Taken after the tap, so a chain sound the tap itself had already played would not count
    // towards the later two.
    const int before = plays(chains);
    ASSERT_TRUE(openMenu(book)); // during "tap"
    const float trackTime = chained->spine->getCurrent(0)->getTrackTime();
    // Longer than the rest of "tap" and one idle loop together: had time run on under the menu,
    // the chains would have sounded and the view would be armed again.
    book.harness().stepSeconds(tap + idle + 1);
    EXPECT_EQ(plays(chains), before) << "no chains while the menu is open";
    EXPECT_FALSE(chained->canAnimate);
    EXPECT_FLOAT_EQ(chained->spine->getCurrent(0)->getTrackTime(), trackTime);

    ASSERT_TRUE(closeMenu(book));
    // The track goes on from where the menu stopped it, so this wait covers the rest of "tap" and
    // the first idle loop, and with them both chain sounds.
    book.harness().stepSeconds(tap + idle);
    EXPECT_TRUE(chained->canAnimate) << "armed again after the first idle loop";
    EXPECT_GE(plays(chains), before + 2) << "the hand-over and the loop's end";
}
