#pragma once
// The book model the promotional services read (book name, position, language, store link):
// the one the page manager owns, unless another was set (a program or test without a manager).

class ORVBookModel;

class ORVCurrentBook {
public:
    // The model set here if any, else the page manager's; null before either exists.
    static ORVBookModel* get();
    // Not owned. Null clears it.
    static void set(ORVBookModel* model);
};
