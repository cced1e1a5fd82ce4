/*
 * A widget that shows a string through one protected child, which updateRenderer rebuilds when the
 * text or font size changes. The widget takes the measured size of the text, and onSizeChanged
 * centres the child in it.
 */
#include "stage/ui/Text.h"

#include "WidgetPictures.h"
#include "stage/nodes/Label.h"

namespace stage {

Text* Text::create() {
    return createRef<Text>();
}

Text* Text::create(const std::string& text, float fontSize) {
    return createRef<Text>(text, fontSize);
}

bool Text::init() {
    if (!Widget::init()) return false;
    showsOwnPictures();
    return true;
}

bool Text::init(const std::string& text, float fontSize) {
    if (!init()) return false;
    _text = text;
    _fontSize = fontSize;
    updateRenderer();
    return true;
}

void Text::initRenderer() {}

void Text::setString(const std::string& text) {
    // Equal text is skipped only while a label exists, so one that could not be made is tried
    // again.
    if (text == _text && _label) return;
    _text = text;
    updateRenderer();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    updateRenderer();
}

void Text::setTextColor(const Color4B& color) {
    _textColor = color;
    if (auto* label = dynamic_cast<Label*>(_label)) label->setTextColor(color);
}

void Text::updateRenderer() {
    if (_label) removeProtectedChild(_label);
    Size size;
    _label = _text.empty() ? nullptr : widgetpictures::makeText(_text, _fontSize, &size);
    if (_label) {
        _label->setAnchorPoint(Vec2(0.5f, 0.5f));
        addProtectedChild(_label, -1);
        // The new label does not know the stored colour, so it is applied again.
        setTextColor(_textColor);
    }
    setContentSize(size);
}

void Text::onSizeChanged() {
    // The line stays centred in the widget's rectangle, whatever size the widget is given.
    if (_label) _label->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

Widget* Text::createCloneInstance() {
    return Text::create();
}

void Text::copySpecialProperties(Widget* model) {
    if (auto* text = dynamic_cast<Text*>(model)) {
        // The fields are set directly so that the label is rebuilt once, with all the values in
        // place.
        _text = text->_text;
        _fontSize = text->_fontSize;
        _textColor = text->_textColor;
        updateRenderer();
    }
}

} // namespace stage
