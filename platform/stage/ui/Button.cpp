/*
 * A button that shows one of up to three pictures, for its normal, pressed and disabled states,
 * with an optional title over them. Changes to the pressed or disabled picture, the title, the
 * size or the press state lead to updateRenderers, which picks the visible picture and centres and
 * scales everything. Only the normal picture sets the button's content size. Pictures and title
 * are protected children, and any of them may be null.
 */
#include "stage/ui/Button.h"

#include "WidgetPictures.h"
#include "stage/nodes/Label.h"

namespace stage {

Button* Button::create() {
    return createRef<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    return createRef<Button>(normal, pressed, disabled);
}

bool Button::init() {
    if (!Widget::init()) return false;
    showsOwnPictures();
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    if (!init()) return false;
    loadTextures(normal, pressed, disabled);
    return true;
}

void Button::initRenderer() {}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

namespace {
// Replaces a picture child; returns the new one (null when the file is missing).
Node* replacePicture(Node* owner, Node* old, const std::string& file, Size* size) {
    // The old picture goes first whatever follows, so an empty or missing file clears that state.
    if (old) owner->removeProtectedChild(old);
    Node* picture = file.empty() ? nullptr : widgetpictures::makePicture(file, size);
    if (picture) {
        picture->setAnchorPoint(Vec2(0.5f, 0.5f));
        // At -2 the pictures lie under the title, which is added at -1.
        owner->addProtectedChild(picture, -2);
    }
    return picture;
}
} // namespace

void Button::loadTextureNormal(const std::string& file) {
    _normalFile = file;
    Size size;
    _normalPicture = replacePicture(this, _normalPicture, file, &size);
    // Without a normal picture the button shrinks to zero size.
    setContentSize(_normalPicture ? size : Size::ZERO);
}

void Button::loadTexturePressed(const std::string& file) {
    _pressedFile = file;
    Size size;
    _pressedPicture = replacePicture(this, _pressedPicture, file, &size);
    updateRenderers();
}

void Button::loadTextureDisabled(const std::string& file) {
    _disabledFile = file;
    Size size;
    _disabledPicture = replacePicture(this, _disabledPicture, file, &size);
    updateRenderers();
}

void Button::setTitleText(const std::string& text) {
    _titleText = text;
    if (_title) removeProtectedChild(_title);
    Size size;
    _title = text.empty() ? nullptr : widgetpictures::makeText(text, _titleFontSize, &size);
    if (_title) {
        _title->setAnchorPoint(Vec2(0.5f, 0.5f));
        addProtectedChild(_title, -1);
        // The title node is new, so the stored colour has to be applied again.
        setTitleColor(_titleColor);
    }
    updateRenderers();
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    if (auto* label = dynamic_cast<Label*>(_title)) label->setTextColor(Color4B(color, 255));
}

void Button::setTitleFontSize(float size) {
    _titleFontSize = size;
    // The size is fixed when the title is made, so a change rebuilds it; with no title the value
    // waits for the next setTitleText.
    if (!_titleText.empty()) setTitleText(_titleText);
}

void Button::onPressStateChanged() {
    // Without a pressed picture the zoom is the only sign of a press, so it applies even when the
    // pressed action is off. A _zoomScale of 0.1 gives a scale of 1.1.
    const bool zoom = _pressedActionEnabled || !_pressedPicture;
    _rendererScale = _enabled && _highlighted && zoom ? 1.0f + _zoomScale : 1.0f;
    updateRenderers();
}

void Button::onSizeChanged() {
    updateRenderers();
}

void Button::updateRenderers() {
    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    // The normal picture is the fallback when the current state has none of its own.
    Node* shown = _normalPicture;
    if (!_enabled && _disabledPicture)
        shown = _disabledPicture;
    else if (_enabled && _highlighted && _pressedPicture)
        shown = _pressedPicture;
    for (Node* picture : {_normalPicture, _pressedPicture, _disabledPicture}) {
        if (!picture) continue;
        picture->setVisible(picture == shown);
        picture->setPosition(centre);
        picture->setScale(_rendererScale);
    }
    if (_title) {
        _title->setPosition(centre);
        _title->setScale(_rendererScale);
    }
}

Widget* Button::createCloneInstance() {
    return Button::create();
}

void Button::copySpecialProperties(Widget* model) {
    auto* button = dynamic_cast<Button*>(model);
    if (!button) return;
    const Size size = button->getContentSize();
    loadTextures(button->_normalFile, button->_pressedFile, button->_disabledFile);
    // loadTextures sized the button to its normal picture, so the model's size is put back
    // afterwards.
    setContentSize(size);
    // Font size and colour are set before setTitleText, which reads both while building the title.
    _titleFontSize = button->_titleFontSize;
    _titleColor = button->_titleColor;
    setTitleText(button->_titleText);
    _zoomScale = button->_zoomScale;
    _pressedActionEnabled = button->_pressedActionEnabled;
}

} // namespace stage
