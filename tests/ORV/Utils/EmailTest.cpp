/*
 * Checks the mails that ORVEmail hands to the Java side, both the share mail and the contact mail.
 * A test writes the label plist if it needs one, opens a book with BookFixture, sends, and then
 * reads the result back through outbox(). The share text follows the language and may be picked
 * from a list, while the link comes from the book's store URL. The outbox collects mails across
 * sends, so tests that count them have to start from an empty one.
 */
#include "../Fixtures/BookFixture.h"
#include "../support/Outbox.h"
#include "Utils/ORVEmail.h"
#include "java/EmailComposer.h"
#include "java/JavaRuntime.h"
#include "stage/base/Random.h"
#include "stage/core/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using stage::Value;
using stage::ValueMap;
using orvtest::Mail;
using orvtest::outbox;
using stage::testing::Harness;
namespace fs = std::filesystem;

namespace {
// Builds one label in the form the plist uses, a map from language code to text.
ValueMap texts(const std::string& en, const std::string& es) {
    return {{"en", Value(en)}, {"es", Value(es)}};
}

class Email : public ::testing::Test {
protected:
    void SetUp() override { java::JavaRuntime::getInstance()->reset(); }
    // The language override is static and would otherwise carry over into later tests.
    void TearDown() override { stage::Application::setLanguageCodeOverride(""); }

    // The share text may be one language map or a list of them, so it is passed as a Value; the
    // download label is the same for all tests.
    void writeLabels(const Value& share) {
        orvtest::writePlist(h, "Plist/LabelStrings.plist",
                            {{"socialShare-Text", share},
                             {"socialShare-Download", Value(texts("Get the book", "Descarga el libro"))}});
    }
    // The attachment depends on this file being present, so the bytes need not be a real picture.
    void writeSharePicture() {
        fs::create_directories(h.resourceRoot() + "Images");
        std::ofstream(h.resourceRoot() + "Images/socialImage.jpg") << "picture";
    }

    Harness h;
};
} // namespace

TEST_F(Email, ShareTextsFollowTheSystemLanguageWhenTheBookListsIt) {
    struct Case {
        std::string locale, expected;
    };
    writeLabels(Value(texts("Read this", "Lee esto")));
    writeSharePicture();
    // Spanish is among the book's languages and is used; French is not, so both labels fall back
    // to English.
    for (const Case& c : std::vector<Case>{
             {"es_ES.UTF-8", "Lee esto<a href=\"https://store.example/me\">Descarga el libro</a>"},
             {"fr_FR.UTF-8", "Read this<a href=\"https://store.example/me\">Get the book</a>"}}) {
        SCOPED_TRACE(c.locale);
        // SetUp runs once for the whole test and not for each row, so the mail from the row before
        // has to be removed or the count below would be 2.
        fs::remove_all(java::EmailComposer::outboxPath());
        stage::Application::setLanguageCodeOverride(c.locale);
        orvtest::BookFixture book(h);
        book->setStoreURL("https://store.example/me");
        ASSERT_TRUE(ORVEmail::sendSocialShareEmail());
        const std::vector<Mail> mails = outbox();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].html, c.expected);
        EXPECT_NE(mails[0].headers.find("Subject: zandu3\r\n"), std::string::npos);
        // A share mail names no recipient, unlike the contact mail further down.
        EXPECT_EQ(mails[0].headers.find("To:"), std::string::npos);
        EXPECT_TRUE(mails[0].hasAttachment);
    }
}

TEST_F(Email, TheStoreLinkCannotAddMarkupAndAMissingOneLeavesAnEmptyAddress) {
    writeLabels(Value(texts("Read", "Lee")));
    orvtest::BookFixture book(h);
    // Sent before a store URL is set, so this mail shows the empty address; the second one carries
    // the URL set below.
    ASSERT_TRUE(ORVEmail::sendSocialShareEmail());
    // Unescaped, the quote would end the href attribute and the rest would be read as a tag. In
    // the mail the characters &, ", < and > appear as entities.
    book->setStoreURL("https://x.example/?a=1&b=\"><script>");
    ASSERT_TRUE(ORVEmail::sendSocialShareEmail());
    const std::vector<Mail> mails = outbox();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].html, "Read<a href=\"\">Get the book</a>");
    EXPECT_EQ(mails[1].html,
              "Read<a href=\"https://x.example/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">Get the book</a>");
    EXPECT_FALSE(mails[0].hasAttachment) << "no share picture in this book";
}

TEST_F(Email, OneOfSeveralShareTextsIsChosenForEachMail) {
    writeLabels(Value(stage::ValueVector{Value(texts("one", "uno")), Value(texts("two", "dos")),
                                         Value(texts("three", "tres"))}));
    orvtest::BookFixture book(h);
    // A fixed seed makes the 30 picks repeatable. With three equally likely texts, a run that
    // misses one of them would be very rare, about 1.6 in 100,000.
    stage::Random::seed(7);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(ORVEmail::sendSocialShareEmail());
    std::set<std::string> messages;
    // The message ends where the link's tag begins, so cutting at the first '<' leaves just the
    // chosen text.
    for (const Mail& mail : outbox())
        messages.insert(mail.html.substr(0, mail.html.find('<')));
    EXPECT_EQ(messages, (std::set<std::string>{"one", "two", "three"}));
}

TEST_F(Email, AnEmptyListOfShareTextsGivesAnEmptyMessage) {
    writeLabels(Value(stage::ValueVector{}));
    orvtest::BookFixture book(h);
    ASSERT_TRUE(ORVEmail::sendSocialShareEmail());
    // With nothing to choose from, the mail is still sent and holds only the link.
    EXPECT_EQ(outbox().at(0).html, "<a href=\"\">Get the book</a>");
}

// Not part of the Email fixture, because each row needs a Harness with its own frame size. For the
// same reason the Java runtime is reset inside the loop.
TEST(EmailContact, TheSubjectNamesTheBookThePlatformAndTheDeviceClass) {
    struct Case {
        stage::Size frame;
        std::string subject;
    };
    for (const Case& c :
         std::vector<Case>{{{1536, 2048}, "zandu3 Android tablet"}, {{640, 1136}, "zandu3 Android phone"}}) {
        stage::testing::HarnessOptions options;
        options.frameSize = c.frame;
        Harness h(options);
        java::JavaRuntime::getInstance()->reset();
        orvtest::BookFixture book(h);
        ASSERT_TRUE(ORVEmail::sendEmailTo("support@orv.example"));
        const std::vector<Mail> mails = outbox();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_NE(mails[0].headers.find("To: support@orv.example\r\n"), std::string::npos);
        EXPECT_NE(mails[0].headers.find("Subject: " + c.subject + "\r\n"), std::string::npos)
            << mails[0].headers;
        // The contact mail leaves the body empty; the subject carries the information about book
        // and device.
        EXPECT_EQ(mails[0].html, "");
    }
}
