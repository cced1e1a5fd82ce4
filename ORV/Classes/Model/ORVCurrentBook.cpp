/*
 * Finds the active book model: a pointer set explicitly wins, otherwise the page manager's model
 * is used if a manager exists.
 */
#include "Model/ORVCurrentBook.h"

#include "Managers/ORVManager.h"

#include <atomic>

namespace {
std::atomic<ORVBookModel*> explicitModel{nullptr};
}

ORVBookModel* ORVCurrentBook::get() {
    if (ORVBookModel* model = explicitModel.load()) return model;
    ORVManager* manager = ORVManager::existingInstance();
    return manager ? manager->model : nullptr;
}

void ORVCurrentBook::set(ORVBookModel* model) {
    explicitModel.store(model);
}
