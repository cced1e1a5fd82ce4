#pragma once
// A container widget: background colour or picture, clipping of its children by stencil or
// scissor, and absolute, vertical or horizontal arrangement of its children.

#include "stage/ui/Widget.h"

namespace stage {

class DrawNode;

class Layout : public Widget {
public:
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL };
    enum class ClippingType { STENCIL, SCISSOR };

    static Layout* create();
    bool init() override;

    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }

    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const override { return _clippingEnabled; }
    void setClippingType(ClippingType type) { _clippingType = type; }
    ClippingType getClippingType() const { return _clippingType; }

    // A colour fill behind the children (none until set). Clipping keeps the children inside the
    // layout's rectangle (its bounding box on screen when the layout is rotated).
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _backGroundColor; }
    bool hasBackGroundColor() const { return _hasBackGroundColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _backGroundOpacity; }
    void setBackGroundImage(const std::string& file);
    const std::string& getBackGroundImage() const { return _backGroundImage; }

    // The arrangement runs before the next drawing when something changed, or now.
    void requestDoLayout() { _doLayoutDirty = true; }
    bool isLayoutDirty() const { return _doLayoutDirty; }
    // Vertical: children from the top down in child order; horizontal: from the left. Each
    // child's layout margins space it from its neighbours. Absolute leaves positions alone.
    virtual void doLayout();

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    std::string getDescription() const override { return "Layout"; }

protected:
    void onSizeChanged() override;
    void updateBackGround();
    // The layout's rectangle in world space, for the scissor.
    Rect getWorldRect() const;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Type _layoutType = Type::ABSOLUTE;
    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::STENCIL;
    bool _hasBackGroundColor = false;
    Color3B _backGroundColor = Color3B::WHITE;
    uint8_t _backGroundOpacity = 255;
    std::string _backGroundImage;
    bool _doLayoutDirty = true;
    DrawNode* _backGround = nullptr;
    Node* _backGroundPicture = nullptr;
};

} // namespace stage
