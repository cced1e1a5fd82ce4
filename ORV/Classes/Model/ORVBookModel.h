#pragma once
// What the book is (chapters, pages and their music, name, languages) and where the reader is in it;
// the reading position and options persist in the stored settings.

#include "stage/base/Value.h"

#include <string>

class ORVBookModel {
public:
    // Null (with an assertion line) only when allocation fails. Not reference counted.
    static ORVBookModel* create();
    virtual ~ORVBookModel() = default;
    virtual bool init();

    const std::string& getDevice() const { return device; }
    const std::string& getBookName() const { return bookName; }
    const std::string& getLanguage() const { return language; }
    int getCurrentChapter() const { return currentChapter; }
    int getCurrentPage() const { return currentPage; }
    int getNumberOfChapters() const { return numberOfChapters; }
    const std::string& getCurrentChapterName() const { return currentChapterName; }
    int getCurrentChapterTotalPages() const { return currentChapterTotalPages; }
    const std::string& getCurrentTrackName() const { return currentTrackName; }
    float getCurrentTrackNumber() const { return currentTrackNumber; }
    int getCurrentAudio() const { return currentAudio; }
    int getCounterSession() const { return counterSession; }
    bool getOptCanUseSwipe() const { return optCanUseSwipe; }
    bool getOptIsMusicEnabled() const { return optIsMusicEnabled; }
    const std::string& getStoreURL() const { return storeURL; }
    const stage::ValueVector& getLanguages() const { return languages; }

    // Counted from 0; "" / 0 for an index outside the book.
    std::string nameOfChapter(int index) const;
    int countPagesInChapter(int index) const;
    // -1 when the book does not list the code.
    int getLanguagePosition(const std::string& code) const;
    std::string takeLanguageFromUserDefaults() const;

    void setCurrentChapter(int chapter);
    void setCurrentPage(int page);
    // Moves to a page of another chapter (or the same one): both stored in one settings write,
    // so a crash never leaves the new chapter with the old page. Same unchecked range as the two
    // setters; the track members then describe the new page.
    void setCurrentPosition(int chapter, int page);
    void setLanguage(const std::string& code);
    void setCounterSession(int counter);
    void setOptCanUseSwipe(bool enabled);
    void setOptIsMusicEnabled(bool enabled);
    void setStoreURL(const std::string& url) { storeURL = url; }

    void prepareAudio();
    void firstRun();
    void selectBookLanguage();

    // Letters, digits, '-' and '_' only: what may go into a resource path.
    static bool isPlainCode(const std::string& text);

    stage::ValueVector chapters;
    std::string device;
    std::string bookName;
    std::string language;
    int currentChapter = 0;
    int currentPage = 0;
    int numberOfChapters = 0;
    std::string currentChapterName;
    int currentChapterTotalPages = 0;
    std::string currentTrackName;
    float currentTrackNumber = 0.0f;
    int currentAudio = 0;
    int counterSession = 0;
    bool optCanUseSwipe = false;
    bool optIsMusicEnabled = false;
    std::string storeURL;
    stage::ValueVector languages;
    std::string systemLanguage;

protected:
    ORVBookModel() = default;

private:
    // The members of a position, without storing it.
    void takeChapter(int chapter);
    void takePage(int page);
    // The chapter entry (0-based) or null when out of range or not a dictionary.
    const stage::ValueMap* chapterEntry(int index) const;
    const stage::ValueVector* pagesOf(int index) const;
};
