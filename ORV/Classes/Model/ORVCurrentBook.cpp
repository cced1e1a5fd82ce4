#include "Model/ORVCurrentBook.h"

#include <atomic>

namespace {
std::atomic<ORVBookModel*> explicitModel{nullptr};
}

ORVBookModel* ORVCurrentBook::get() {
    return explicitModel.load();
}

void ORVCurrentBook::set(ORVBookModel* model) {
    explicitModel.store(model);
}
