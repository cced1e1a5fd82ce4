/*
 * Holds a string, a font size and a colour beside a node pointer, and overrides Widget's hooks for
 * internal nodes, size changes and cloning. The getters answer from the stored fields, not from
 * the node.
 */
#pragma once
// A widget that shows a line of text, sized to it.

#include "stage/ui/Widget.h"

namespace stage {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, float fontSize);
    bool init() override;
    bool init(const std::string& text, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    // Differs from the class name, so code comparing descriptions must look for "Label".
    std::string getDescription() const override { return "Label"; }

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void updateRenderer();

    std::string _text;
    float _fontSize = 20.0f;
    Color4B _textColor = Color4B::WHITE;
    Node* _label = nullptr;
};

} // namespace stage
