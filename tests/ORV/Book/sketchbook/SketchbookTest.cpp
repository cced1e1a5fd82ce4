// The sketchbook's own story pages, through the page manager and the demo book's scenes.

#include "../StoryFixture.h"
#include "Book/sketchbook/sketchbook_p1.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

using orvtest::Story;

// The language is set before the page is shown, with a new story for each. textFound shows that
// the scene did hold a text, so the null pointer means it was removed and not simply missed.
TEST(SketchbookP1, TheOpeningDrawingShowsNoTextInAnyLanguage) {
    for (const char* language : {"en", "es"}) {
        SCOPED_TRACE(language);
        Story story;
        story.run.manager()->model->setLanguage(language);
        auto* page = story.show<sketchbook_p1>("sketchbook", 1);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->textFound) << "the text was there to take away";
        EXPECT_EQ(page->text, nullptr);
        story.frames(3);
        // A left-over text would show up as a Sprite without a name; named sprites and other nodes
        // pass.
        for (const stage::Node* child : page->getChildren())
            EXPECT_EQ(child->getName().empty() && dynamic_cast<const stage::Sprite*>(child), false)
                << "a text picture left on the page";
    }
}
