/*
 * Checks that the code names and paths quoted in a Markdown text exist in the repository. The
 * constructor walks the tree once and indexes file names, source texts and the identifiers found
 * in them by a plain scan, without parsing C++. check() then cuts the backquoted spans out of the
 * text, and checkOne() picks a test by the span's shape: qualified name, function, class or path.
 * An empty result means no complaint, which includes spans of a shape that is not recognised.
 * Names are compared with the index from construction, while paths with a slash are looked up on
 * disk at the time of the check.
 */
#include "DocReferences.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Names are gathered from these folders alone. One that does not exist sets the error code and is
// passed over without a message.
const char* const SOURCE_FOLDERS[] = {"ORV", "platform", "app", "tools", "tests", "bench", "fuzz"};

bool isIdentChar(char c) {
    // The cast is needed because isalnum is undefined for negative values, which bytes beyond
    // ASCII have where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!isIdentChar(c)) return false;
    return true;
}

bool isSourceFile(const fs::path& p) {
    const std::string ext = p.extension().string();
    // extension() gives the last suffix, so a template such as config.h.in counts through its .in.
    return ext == ".h" || ext == ".cpp" || ext == ".in";
}

// Build trees and version control are not the repository's own files.
bool skipped(const fs::path& relative) {
    // Looks at the first component alone: build-debug/x.cpp is skipped, tools/build/x.cpp is not.
    const std::string first = relative.begin()->string();
    return first == ".git" || first.rfind("build", 0) == 0;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Finds the word where no identifier character touches it: "class Node" is not found in "class
// NodeList". The word may contain a space, which then has to match exactly.
bool containsWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !isIdentChar(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool after = end >= text.size() || !isIdentChar(text[end]);
        if (before && after) return true;
    }
    return false;
}

// Keeps empty parts, so "::a" gives an empty string and "a". The separator must not be empty, or
// the search would stay at the same place for ever.
std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = s.find(by); at != std::string::npos; at = s.find(by, start)) {
        parts.push_back(s.substr(start, at - start));
        start = at + by.size();
    }
    parts.push_back(s.substr(start));
    return parts;
}
} // namespace

DocReferences::DocReferences(fs::path root) : _root(std::move(root)) {
    std::error_code ec;
    // Uses the forms that report through ec, so a folder that cannot be read ends the walk instead
    // of throwing.
    for (auto it = fs::recursive_directory_iterator(_root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), _root, ec);
        if (skipped(relative)) {
            // Without this the walk would still go down into the skipped folder and test each file
            // in it.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) _fileNames.insert(it->path().filename().string());
    }
    for (const char* folder : SOURCE_FOLDERS) {
        for (auto it = fs::recursive_directory_iterator(_root / folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // This checker's own sources name missing things on purpose.
            if (it->is_directory() && it->path() == _root / "tests" / "docs") it.disable_recursion_pending();
            if (it->is_regular_file() && isSourceFile(it->path()))
                _sources.emplace_back(it->path().string(), readFile(it->path()));
        }
    }
    for (const auto& [path, text] : _sources) {
        std::string previous; // the identifier before the current one
        for (std::size_t i = 0; i < text.size();) {
            if (!isIdentChar(text[i]) || (i > 0 && isIdentChar(text[i - 1]))) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && isIdentChar(text[end]))
                ++end;
            const std::string word = text.substr(i, end - i);
            // Takes the word right after the keyword, so forward declarations count as well, and
            // so do words in comments, which are not stripped.
            if (previous == "class" || previous == "struct" || previous == "using") _declared.insert(word);
            std::size_t next = end;
            while (next < text.size() && text[next] == ' ')
                ++next;
            // Declarations, definitions and calls all look alike here: a word, spaces if there are
            // some, and a bracket on the same line.
            if (next < text.size() && text[next] == '(') _called.insert(word);
            // Stores pairs: A::B::c gives A::B and, when the scan reaches B, B::c. The tilde of a
            // destructor is left out, so Foo::~Foo is stored as Foo::Foo.
            if (text.compare(end, 2, "::") == 0) {
                std::size_t member = end + 2;
                if (member < text.size() && text[member] == '~') ++member;
                std::size_t memberEnd = member;
                while (memberEnd < text.size() && isIdentChar(text[memberEnd]))
                    ++memberEnd;
                if (memberEnd > member)
                    _qualified.insert(word + "::" + text.substr(member, memberEnd - member));
            }
            previous = word;
            // Goes on after the word and not after its member, so that the member is scanned as a
            // word of its own.
            i = end;
        }
    }
}

std::vector<DocProblem> DocReferences::check(const std::string& markdown) const {
    std::vector<DocProblem> problems;
    std::istringstream lines(markdown);
    std::string line;
    int number = 0;
    bool fenced = false;
    while (std::getline(lines, line)) {
        ++number;
        // A fence is a line whose first characters after spaces are three backquotes. It switches
        // the state and is not searched itself.
        if (line.find("```") != std::string::npos && line.find_first_not_of(' ') == line.find("```")) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        for (std::size_t open = line.find('`'); open != std::string::npos;) {
            const std::size_t close = line.find('`', open + 1);
            // A span has to close on its own line; an unpaired backquote ends the search of that
            // line.
            if (close == std::string::npos) break;
            const std::string reference = line.substr(open + 1, close - open - 1);
            const std::string problem = checkOne(reference);
            if (!problem.empty()) problems.push_back({number, reference, problem});
            open = line.find('`', close + 1);
        }
    }
    return problems;
}

// Returns false and leaves the list alone when there is no such file; otherwise the list is
// replaced, not extended.
bool DocReferences::checkFile(const fs::path& path, std::vector<DocProblem>& problems) const {
    if (!fs::is_regular_file(path)) return false;
    problems = check(readFile(path));
    return true;
}

// The order of the tests matters: a qualified name may end in brackets too, so it is taken out
// before the plain functions. A span with blanks is taken for a piece of code and passes.
std::string DocReferences::checkOne(const std::string& reference) const {
    if (reference.empty() || reference.find_first_of(" \t") != std::string::npos) return "";
    if (reference.find("::") != std::string::npos) return checkQualified(reference);
    if (reference.size() > 2 && reference.compare(reference.size() - 2, 2, "()") == 0) {
        const std::string name = reference.substr(0, reference.size() - 2);
        if (!isIdentifier(name)) return "";
        return _called.count(name) ? "" : "no function of that name in the sources";
    }
    if (isIdentifier(reference)) {
        // Class names: capitalised with a lower-case letter somewhere (not CONSTANTS).
        const bool lower = reference.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
        // Sprite is looked up, while count and MAX_SIZE pass unchecked, since a lone word of that
        // form may be a variable or a constant.
        if (!std::isupper(static_cast<unsigned char>(reference[0])) || !lower) return "";
        return _declared.count(reference) ? "" : "no class of that name in the sources";
    }
    return checkPath(reference);
}

std::string DocReferences::checkPath(const std::string& reference) const {
    // A character outside this set means that the span is no path, and it passes.
    for (char c : reference)
        if (!isIdentChar(c) && std::string("./-<>{}*").find(c) == std::string::npos) return "";
    if (reference.rfind("build", 0) == 0 || reference[0] == '-' || reference[0] == '.') return "";
    const std::size_t placeholder = reference.find_first_of("<>{}*");
    if (placeholder != std::string::npos) {
        // Checks the fixed folder in front of the first placeholder: ORV/assets/{device}/x.png
        // asks for the folder ORV/assets. With no slash before the placeholder there is nothing to
        // check.
        const std::size_t slash = reference.rfind('/', placeholder);
        if (slash == std::string::npos) return "";
        return fs::is_directory(_root / reference.substr(0, slash)) ? "" : "no such folder";
    }
    if (reference.find('/') != std::string::npos) return fs::exists(_root / reference) ? "" : "no such path";
    // A bare file name: somewhere in the repository.
    const std::size_t dot = reference.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == reference.size()) return "";
    return _fileNames.count(reference) ? "" : "no file of that name";
}

std::string DocReferences::checkQualified(const std::string& reference) const {
    std::string text = reference;
    const bool call = text.size() > 2 && text.compare(text.size() - 2, 2, "()") == 0;
    if (call) text.resize(text.size() - 2);
    std::vector<std::string> parts = split(text, "::");
    // Drops the tilde to match the stored pairs. A part that is no identifier, as in
    // std::vector<int>, lets the whole reference pass. After this loop no part is empty, so
    // reading the first character of the last one is valid.
    for (std::string& part : parts) {
        if (!part.empty() && part[0] == '~') part.erase(0, 1);
        if (!isIdentifier(part)) return "";
    }
    const std::string& last = parts.back();
    // Without brackets, a capitalised last part is taken for a class inside a namespace or another
    // class, and the parts before it are not checked.
    if (!call && std::isupper(static_cast<unsigned char>(last[0])))
        return _declared.count(last) ? "" : "no class of that name in the sources";
    // The last two parts are enough, because the index holds pairs; there are at least two, as the
    // reference contained the separator.
    const std::string& owner = parts[parts.size() - 2];
    if (_qualified.count(owner + "::" + last)) return "";
    // Defined in its class: the file that declares the class names the member.
    if (!_declared.count(owner)) return "no class " + owner + " in the sources";
    // An approximation: one file has to contain both the class's name after its keyword and the
    // member as a whole word, wherever they stand in it.
    for (const auto& [path, source] : _sources) {
        if ((containsWord(source, "class " + owner) || containsWord(source, "struct " + owner)) &&
            containsWord(source, last))
            return "";
    }
    return "no member " + last + " of " + owner + " in the sources";
}
