#pragma once
// A push button: normal, pressed and disabled pictures, a title, zoom on press, enabled state.

#include "stage/ui/Widget.h"

namespace stage {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    // The button takes the normal picture's size (0 when it is missing).
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return _normalFile; }
    const std::string& getPressedFile() const { return _pressedFile; }
    const std::string& getDisabledFile() const { return _disabledFile; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return _titleText; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return _titleColor; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _titleFontSize; }

    // While pressed the button shows at 1 + zoom scale when it has no pressed picture or the
    // pressed action is on; 0 means no zoom.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    // The scale the pictures and title are shown at now (1, or the zoom while pressed).
    float getRendererScale() const { return _rendererScale; }

    std::string getDescription() const override { return "Button"; }

protected:
    void initRenderer() override;
    void onPressStateChanged() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void updateRenderers();

    std::string _normalFile;
    std::string _pressedFile;
    std::string _disabledFile;
    std::string _titleText;
    Color3B _titleColor = Color3B::WHITE;
    float _titleFontSize = 14.0f;
    float _zoomScale = 0.1f;
    bool _pressedActionEnabled = false;
    float _rendererScale = 1.0f;
    Node* _normalPicture = nullptr;
    Node* _pressedPicture = nullptr;
    Node* _disabledPicture = nullptr;
    Node* _title = nullptr;
};

} // namespace stage
