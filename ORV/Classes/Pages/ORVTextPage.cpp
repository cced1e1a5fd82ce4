/*
 * Picks image files by device, chapter, page and language and shows them as the page's text and
 * dialogs. Entering renders the text; changeLanguage takes down what is shown and sends it through
 * the same two loaders, which read the language from the model again. The text belongs to its
 * parent node alone, while each dialog is also retained by the page for as long as it is listed in
 * `dialogs`.
 */
#include "Pages/ORVTextPage.h"

#include "Managers/ORVManager.h"
#include "Utils/mstd.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/TextureCache.h"

#include <algorithm>
#include <cmath>

using namespace stage;

// Balances the retain in loadDialogWithIndex, one for each dialog still listed.
ORVTextPage::~ORVTextPage() {
    for (Sprite* dialog : dialogs)
        dialog->release();
}

bool ORVTextPage::init() {
    return ORVPage::init();
}

void ORVTextPage::onEnter() {
    ORVPage::onEnter();
    const Size visible = Director::getInstance()->getVisibleSize();
    renderText(nullptr, Vec2(visible.width / 2, visible.height / 2), "", 255);
}

EventListenerTouchOneByOne* ORVTextPage::installPageTouchListener(bool withCancelled) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // Cancels are reported only on request, so overriding onTouchCancelled has no effect unless
    // the listener was installed with true.
    if (withCancelled) listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return listener;
}

void ORVTextPage::renderText(Node* parent, const Vec2& position, const std::string& name, float opacity) {
    TextureCache::getInstance()->removeUnusedTextures();
    // The first non-empty name sticks: later calls, whether with "" or another name, show that
    // same shared text. This is why changeLanguage can pass "".
    if (commonTextName.empty()) commonTextName = name;

    ORVBookModel* model = manager ? manager->model : nullptr;
    const std::string device = model ? model->getDevice() : "";
    const std::string chapter = model ? model->getCurrentChapterName() : "";
    const std::string page = model ? mstd::to_string(model->getCurrentPage()) : "";
    const std::string language = model ? model->getLanguage() : "";
    const bool plain = ORVBookModel::isPlainCode(device) && ORVBookModel::isPlainCode(chapter) &&
                       ORVBookModel::isPlainCode(language);

    // For device "ipad", chapter "valdemar", page 3 and language "es" this gives
    // Texts/ipad/valdemar/text_valdemar_ipad_p3_es.png.
    if (commonTextName.empty()) {
        text = plain ? Sprite::create("Texts/" + device + "/" + chapter + "/text_" + chapter + "_" + device +
                                      "_p" + page + "_" + language + ".png")
                     : nullptr;
    } else {
        if (text) removeText();
        text =
            plain && ORVBookModel::isPlainCode(commonTextName)
                ? Sprite::create("Texts/" + device + "/z.commons/" + commonTextName + "_" + language + ".png")
                : nullptr;
    }
    // Set before the fallback picture is tried, so it tells the real text from the not-found
    // image.
    textFound = text != nullptr;
    if (!text) text = Sprite::create("Texts/text_00notFound_ipad.png");
    if (!text) return;

    // The scale follows the width alone: an image 2048 wide on a visible width of 1024 gets 0.5. A
    // zero width is left unscaled to avoid the division.
    const float width = text->getContentSize().width;
    if (width > 0) text->setScale(Director::getInstance()->getVisibleSize().width / width);
    text->setPosition(position);
    // Clamped before the cast, as 300 would otherwise wrap to 44 in eight bits.
    text->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(opacity), 0l, 255l)));
    (parent ? parent : this)->addChild(text);
}

void ORVTextPage::loadDialogWithIndex(int index, Node* parent, bool replace) {
    if (!parent) return;
    TextureCache::getInstance()->removeUnusedTextures();
    ORVBookModel* model = manager ? manager->model : nullptr;
    if (!model) return;
    const std::string& device = model->getDevice();
    const std::string& chapter = model->getCurrentChapterName();
    const std::string& language = model->getLanguage();
    if (!ORVBookModel::isPlainCode(device) || !ORVBookModel::isPlainCode(chapter) ||
        !ORVBookModel::isPlainCode(language))
        return;
    Sprite* dialog = Sprite::create("Texts/" + device + "/" + chapter + "/dialog_" + mstd::to_string(index) +
                                    "_" + chapter + "_" + device + "_p" +
                                    mstd::to_string(model->getCurrentPage()) + "_" + language + ".png");
    // Leaving here, before the replace step, keeps the old dialog on screen when the new image
    // cannot be loaded.
    if (!dialog) return;
    dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The name carries the index: changeLanguage reads it back with atoi to reload the same
    // dialog.
    dialog->setName(mstd::to_string(index));
    if (replace && !parent->getChildren().empty()) {
        Node* first = parent->getChildren().front();
        auto it = std::find(dialogs.begin(), dialogs.end(), first);
        // The first child may be a node that is not a dialog; only a listed one holds a reference
        // of the page's to give back.
        if (it != dialogs.end()) {
            (*it)->release();
            dialogs.erase(it);
        }
        first->removeFromParent();
    }
    dialog->retain();
    dialogs.push_back(dialog);
    parent->addChild(dialog);
}

void ORVTextPage::changeLanguage() {
    if (text) {
        Node* parent = text->getParent();
        const Vec2 position = text->getPosition();
        const float opacity = text->getOpacity();
        removeText();
        renderText(parent, position, "", opacity);
    }
    // A copy is walked because each reload can erase from `dialogs` and append to it, which would
    // invalidate iterators into the member.
    const std::vector<Sprite*> loaded = dialogs;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        Sprite* dialog = *it;
        Node* parent = dialog->getParent();
        if (!parent) continue;
        loadDialogWithIndex(std::atoi(dialog->getName().c_str()), parent, true);
    }
}

void ORVTextPage::removeText() {
    if (!text) return;
    text->removeFromParent();
    // The page holds no reference to the text, so the pointer must not outlive its removal from
    // the parent.
    text = nullptr;
}
