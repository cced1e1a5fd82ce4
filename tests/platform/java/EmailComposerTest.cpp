/*
 * Sends messages through the composer and reads back the .eml files it leaves in the outbox. A
 * small MIME reader, written here and independent of the composer, splits each file into headers
 * and parts and decodes them, so the tests compare the original text and bytes rather than the
 * encoded form. The reader handles just the form expected here: CRLF line ends, a quoted boundary,
 * base64 bodies and UTF-8 encoded words. The tests also cover header injection, an unreadable
 * attachment and file names that must not collide.
 */
#include "java/EmailComposer.h"

#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using java::EmailComposer;

namespace {

// Collects six bits for each character and gives out a byte as soon as eight are there. For
// "TWFu", T is 19 and W is 22: after both, 12 bits hold 1238, and shifting out the lowest 4 gives
// 77, the letter M. The rest yields "an".
std::string decodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        // Line breaks and the padding sign "=" land here and are skipped, so wrapped text needs no
        // preparation.
        return -1;
    };
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        // At most 6 bits are left over from the last round, so adding 6 gives 12 at most and one
        // byte is enough. Bits left at the end are padding and are dropped.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return out;
}

// An RFC 2047 header value back to its text.
std::string decodeHeader(const std::string& value) {
    std::string out;
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t start = value.find("=?UTF-8?B?", at);
        if (start == std::string::npos) {
            out += value.substr(at);
            break;
        }
        // The marker "=?UTF-8?B?" is 10 characters long, and a question mark cannot occur in
        // base64, so the next "?=" closes the word. In "=?UTF-8?B?SGk=?=" the text runs from 10 to
        // 14, "SGk=", which decodes to "Hi".
        const std::size_t end = value.find("?=", start + 10);
        out += decodeBase64(value.substr(start + 10, end - start - 10));
        at = end + 2;
        // White space between two encoded words comes from folding the header and is not part of
        // the text.
        while (at < value.size() && (value[at] == '\r' || value[at] == '\n' || value[at] == ' '))
            ++at;
    }
    return out;
}

// The body is kept decoded, so it can be compared directly with what was sent.
struct Part {
    std::map<std::string, std::string> headers;
    std::string body;
};

struct Message {
    std::map<std::string, std::string> headers;
    std::vector<Part> parts;
    // The untouched file, needed to check line ends and line lengths.
    std::string raw;
};

// Splits "Name: value" lines (unfolding continuation lines) from the text before the blank line.
std::map<std::string, std::string> headersOf(const std::string& block) {
    std::map<std::string, std::string> headers;
    std::string last;
    std::size_t at = 0;
    while (at < block.size()) {
        std::size_t end = block.find("\r\n", at);
        // The last line has no CRLF of its own because the caller cuts the block just before the
        // blank line.
        if (end == std::string::npos) end = block.size();
        const std::string line = block.substr(at, end - at);
        at = end + 2;
        if (!line.empty() && line[0] == ' ') {
            // The line break and the space stay in the value; decodeHeader() steps over them
            // between encoded words.
            headers[last] += "\r\n" + line;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        last = line.substr(0, colon);
        // Skips the colon and the space after it, so a header has to be written as "Name: value".
        // If a name comes twice, the later value replaces the earlier one.
        headers[last] = line.substr(colon + 2);
    }
    return headers;
}

// Finds the boundary in the message headers, then walks from one delimiter line to the next and
// takes what lies between as a part. The bodies are taken to be base64 without looking at their
// transfer encoding.
Message parse(const std::string& raw) {
    Message m;
    m.raw = raw;
    const std::size_t split = raw.find("\r\n\r\n");
    m.headers = headersOf(raw.substr(0, split));
    const std::string type = m.headers["Content-Type"];
    const std::size_t b = type.find("boundary=\"");
    // A delimiter line is the boundary with two dashes in front: boundary="x1" gives "--x1". The
    // 10 is the length of the text up to and including the opening quote.
    const std::string boundary = "--" + type.substr(b + 10, type.find('"', b + 10) - b - 10);
    std::size_t at = raw.find(boundary + "\r\n", split);
    while (at != std::string::npos) {
        const std::size_t start = at + boundary.size() + 2;
        // The CRLF before a delimiter belongs to the delimiter and not to the part, so the search
        // includes it.
        const std::size_t next = raw.find("\r\n" + boundary, start);
        // A part without a closing delimiter is not added, so a cut-off message shows up as a
        // wrong number of parts.
        if (next == std::string::npos) break;
        const std::string chunk = raw.substr(start, next - start);
        const std::size_t blank = chunk.find("\r\n\r\n");
        Part p;
        p.headers = headersOf(chunk.substr(0, blank));
        p.body = decodeBase64(chunk.substr(blank + 4));
        m.parts.push_back(p);
        // Two more dashes mark the final delimiter and end the loop. Otherwise the next round
        // starts at this delimiter, just past its CRLF.
        at = raw.compare(next + 2, boundary.size() + 2, boundary + "--") == 0 ? std::string::npos : next + 2;
    }
    return m;
}

class EmailComposerTest : public ::testing::Test {
protected:
    std::vector<std::string> outbox() const {
        std::vector<std::string> files;
        std::error_code ignored;
        // With the error code, a missing outbox directory gives an empty list instead of an
        // exception, so "nothing sent" can be checked before the directory exists.
        for (const auto& entry : std::filesystem::directory_iterator(EmailComposer::outboxPath(), ignored))
            files.push_back(entry.path().string());
        return files;
    }
    static std::string read(const std::string& path) {
        // Opened as binary so that the CRLF line ends arrive unchanged on each platform.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    stage::testing::Harness harness;
};

TEST_F(EmailComposerTest, WritesAMimeMessageWithTheAttachment) {
    std::string picture;
    // The bytes wrap around at 256, and since 7 is odd the 1000 steps pass through all byte
    // values, including zero, CR and LF.
    for (int i = 0; i < 1000; ++i)
        picture.push_back(static_cast<char>(i * 7));
    const std::string picturePath = harness.writablePath() + "socialImage.jpg";
    // The temporary stream closes at the end of this statement, so the picture is completely on
    // disk before send() reads it.
    std::ofstream(picturePath, std::ios::binary) << picture;
    const std::string subject =
        "El gato negro — Ünïcode títle that is long enough to need several encoded words";
    const std::string body = "Léelo <a href=\"https://example.org/app?x=1&amp;y=2\">Descargar</a>";

    ASSERT_TRUE(EmailComposer::send("reader@example.org", subject, body, picturePath));
    const auto files = outbox();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".eml");
    const Message m = parse(read(files[0]));

    EXPECT_EQ(m.headers.at("To"), "reader@example.org");
    EXPECT_EQ(m.headers.at("MIME-Version"), "1.0");
    EXPECT_EQ(decodeHeader(m.headers.at("Subject")), subject);
    EXPECT_TRUE(m.headers.count("Date"));
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // value.
    EXPECT_EQ(m.headers.at("Content-Type").rfind("multipart/mixed; boundary=", 0), 0u);
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0].headers.at("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(m.parts[0].body, body);
    EXPECT_EQ(m.parts[1].headers.at("Content-Type"), "image/jpeg; name=\"socialImage.jpg\"");
    EXPECT_EQ(m.parts[1].headers.at("Content-Disposition"), "attachment; filename=\"socialImage.jpg\"");
    EXPECT_EQ(m.parts[1].body, picture);

    // Every line ends in CRLF and stays within the line limit.
    std::size_t at = 0;
    while (at < m.raw.size()) {
        const std::size_t end = m.raw.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(m.raw[end - 1], '\r');
        // The distance to the LF includes the CR, so a line may hold 77 characters besides its
        // line end.
        EXPECT_LE(end - at, 78u);
        at = end + 1;
    }
}

TEST_F(EmailComposerTest, HeaderTextCannotAddHeaders) {
    // The CR and the LF each become a space, which is why two spaces are expected below and "Bcc"
    // stays part of the subject. The empty address and attachment leave out the To header and the
    // second part.
    ASSERT_TRUE(EmailComposer::send("", "Hi\r\nBcc: victim@example.org", "", ""));
    const auto files = outbox();
    ASSERT_EQ(files.size(), 1u);
    const Message m = parse(read(files[0]));
    EXPECT_EQ(m.headers.count("Bcc"), 0u);
    EXPECT_EQ(m.headers.count("To"), 0u);
    EXPECT_EQ(decodeHeader(m.headers.at("Subject")), "Hi  Bcc: victim@example.org");
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.parts[0].body, "");

    // An address with a line break is refused as a whole rather than repaired, and the outbox
    // keeps its single file.
    EXPECT_FALSE(EmailComposer::send("a@example.org\r\nBcc: b@example.org", "s", "b", ""));
    EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(EmailComposerTest, AnUnreadableAttachmentSendsNothing) {
    EXPECT_FALSE(EmailComposer::send("a@example.org", "s", "b", harness.writablePath() + "missing.jpg"));
    EXPECT_TRUE(outbox().empty());
    EXPECT_TRUE(harness.logs().contains("EmailComposer: cannot read the attachment"));

    // Two messages in the same second get two files.
    ASSERT_TRUE(EmailComposer::send("a@example.org", "one", "", ""));
    ASSERT_TRUE(EmailComposer::send("a@example.org", "two", "", ""));
    EXPECT_EQ(outbox().size(), 2u);
}

} // namespace
