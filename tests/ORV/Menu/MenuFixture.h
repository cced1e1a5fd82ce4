#pragma once
// The menu on the running demo book: opening and closing it through its own controls, moving the
// reader, and a copy of the book with a few files changed for the cases the book does not hold.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Menu/ORVMenuScene.h"
#include "Menu/ORVScrollView.h"
#include "Pages/ORVPageControls.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/ui/Button.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace orvtest {

inline ORVMenuScene* menu() {
    return ORVMenuScene::sharedORVMenuScene();
}

// The centre of a node's content in world space.
inline stage::Vec2 centreOf(const stage::Node* node) {
    const stage::Size& size = node->getContentSize();
    return node->convertToWorldSpace(stage::Vec2(size.width / 2, size.height / 2));
}

inline void tapNode(BookHarness& book, const stage::Node* node) {
    ASSERT_NE(node, nullptr);
    book.harness().tap(centreOf(node));
}

// Steps until `done` holds, at most `seconds`; whether it does.
template <class F> bool stepUntil(BookHarness& book, F done, double seconds = 3) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
        book.step(1);
    return done();
}

// Taps the menu button and waits until the menu is fully open.
inline bool openMenu(BookHarness& book) {
    ORVPageControls* controls = book.manager()->pageControls;
    if (!controls || !controls->menuButton) return false;
    book.harness().tap(centreOf(controls->menuButton));
    return stepUntil(book, [] { return menu()->canHideMenu; });
}

// Taps the close control and waits until the menu is closed and its button back.
inline bool closeMenu(BookHarness& book) {
    if (!menu()->closeMenuButton) return false;
    book.harness().tap(centreOf(menu()->closeMenuButton));
    return stepUntil(book, [] { return menu()->canShowMenu; });
}

// Jumps to a page of a chapter named in the book and waits for it.
inline bool moveTo(BookHarness& book, const std::string& chapter, int page) {
    ORVBookModel* model = book.manager()->model;
    for (int i = 0; i < model->getNumberOfChapters(); ++i)
        if (model->nameOfChapter(i) == chapter) {
            book.manager()->turnToPage(page, i + 1, 0);
            return book.waitForPage();
        }
    return false;
}

// The thumbnail button of a page (from 1) in the open menu's strip.
inline stage::Button* thumbnail(int page) {
    ORVScrollView* strip = menu()->thumbnailsScrollView.get();
    if (!strip || page < 1 || page > static_cast<int>(strip->getChildrenCount())) return nullptr;
    for (stage::Node* child : strip->getChildren()[static_cast<std::size_t>(page - 1)]->getChildren())
        if (auto* button = dynamic_cast<stage::Button*>(child)) return button;
    return nullptr;
}

// The device's menu scene file with the named nodes taken out (from the panel or the root).
inline std::string menuWithout(const std::string& device, const std::set<std::string>& names) {
    std::ifstream in(demoBookPath() + "/ORV/ui/menu/menu_" + device + ".csb");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    auto prune = [&names](rapidjson::Value& children) {
        for (auto it = children.Begin(); it != children.End();)
            it = names.count((*it)["name"].GetString()) ? children.Erase(it) : it + 1;
    };
    rapidjson::Value& root = doc["root"]["children"];
    if (!names.count("pageHolder")) prune(root[0]["children"]);
    prune(root);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return out.GetString();
}

// The demo book seen through another folder: every file is the book's own (linked), except the ones
// given here, which are replaced (or left out when their content is empty). Gone with the object.
class BookCopy {
public:
    explicit BookCopy(const std::map<std::string, std::string>& changes)
        : _root(std::filesystem::temp_directory_path() /
                ("orv-book-copy-" + std::to_string(getpid()) + "-" + std::to_string(++count()))) {
        std::filesystem::remove_all(_root);
        for (const auto& [relative, content] : changes) {
            std::filesystem::path folder;
            materialise(folder);
            for (const std::filesystem::path& part : std::filesystem::path(relative).parent_path())
                materialise(folder /= part);
            std::filesystem::remove(_root / relative);
            if (!content.empty()) std::ofstream(_root / relative, std::ios::binary) << content;
        }
    }
    ~BookCopy() { std::filesystem::remove_all(_root); }
    BookCopy(const BookCopy&) = delete;
    BookCopy& operator=(const BookCopy&) = delete;

    std::string path() const { return _root.string() + "/"; }

private:
    // Makes the folder real (it may be a link so far), holding links to everything the book has there.
    void materialise(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        const fs::path mine = _root / folder;
        if (fs::is_symlink(fs::symlink_status(mine))) fs::remove(mine);
        if (fs::is_directory(fs::symlink_status(mine))) return;
        fs::create_directories(mine);
        for (const auto& entry : fs::directory_iterator(fs::path(demoBookPath()) / folder))
            fs::create_symlink(entry.path(), mine / entry.path().filename());
    }
    static int& count() {
        static int n = 0;
        return n;
    }
    std::filesystem::path _root;
};

} // namespace orvtest
