/*
 * A container that can line its children up in a column or a row, paint a background colour and
 * picture, and clip its drawing to its rectangle. Changes to the layout type, the children or the
 * size only request a layout; visit runs doLayout before drawing if one is due, so positions can
 * be out of date until then. The background is updated at once through updateBackGround. It lives
 * in protected children, so doLayout, which walks _children, does not move it.
 */
#include "stage/ui/Layout.h"

#include "WidgetPictures.h"
#include "stage/loader/LayoutComponent.h"
#include "stage/nodes/DrawNode.h"
#include "stage/render/Renderer.h"

#include <algorithm>

namespace stage {

Layout* Layout::create() {
    return createRef<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    requestDoLayout();
}

void Layout::setClippingEnabled(bool enabled) {
    _clippingEnabled = enabled;
}

void Layout::setBackGroundColor(const Color3B& color) {
    _backGroundColor = color;
    // Setting a colour is what turns the fill on; setting only the opacity stores the value
    // without creating a fill.
    _hasBackGroundColor = true;
    updateBackGround();
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    _backGroundOpacity = opacity;
    updateBackGround();
}

void Layout::setBackGroundImage(const std::string& file) {
    _backGroundImage = file;
    if (_backGroundPicture) removeProtectedChild(_backGroundPicture);
    Size size;
    _backGroundPicture = file.empty() ? nullptr : widgetpictures::makePicture(file, &size);
    if (_backGroundPicture) addProtectedChild(_backGroundPicture, -1);
    updateBackGround();
}

void Layout::updateBackGround() {
    if (_hasBackGroundColor && !_backGround) {
        _backGround = DrawNode::create();
        // At -2 the fill lies beneath the background picture, which is added at -1.
        if (_backGround) addProtectedChild(_backGround, -2);
    }
    if (_backGround) {
        // A draw node keeps its earlier shapes, so without this an old rectangle would remain
        // under the new one.
        _backGround->clear();
        _backGround->drawSolidRect(Vec2::ZERO, Vec2(_contentSize.width, _contentSize.height),
                                   Color4F(_backGroundColor, _backGroundOpacity / 255.0f));
    }
    if (_backGroundPicture) {
        _backGroundPicture->setAnchorPoint(Vec2(0.5f, 0.5f));
        _backGroundPicture->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
        // Each axis is stretched separately: a 100 by 50 picture in a 200 by 200 layout is scaled
        // by 2 and 4. A picture with an empty side is skipped to avoid dividing by zero.
        const Size picture = _backGroundPicture->getContentSize();
        if (picture.width > 0 && picture.height > 0)
            _backGroundPicture->setScale(_contentSize.width / picture.width,
                                         _contentSize.height / picture.height);
    }
}

// Converts all four corners because under rotation any of them can be the outermost. The result is
// the upright box around them: a 100 by 100 layout turned by 45 degrees gives about 141 by 141.
Rect Layout::getWorldRect() const {
    const Vec2 corners[] = {convertToWorldSpace(Vec2(0, 0)), convertToWorldSpace(Vec2(_contentSize.width, 0)),
                            convertToWorldSpace(Vec2(0, _contentSize.height)),
                            convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void Layout::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void Layout::addChild(Node* child, int localZOrder) {
    Widget::addChild(child, localZOrder);
    requestDoLayout();
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    Widget::addChild(child, localZOrder, tag);
    requestDoLayout();
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    Widget::addChild(child, localZOrder, name);
    requestDoLayout();
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    requestDoLayout();
}

void Layout::onSizeChanged() {
    requestDoLayout();
    updateBackGround();
}

void Layout::doLayout() {
    // Cleared before any child is placed, so a request raised during placement is kept for the
    // next visit.
    _doLayoutDirty = false;
    if (_layoutType == Type::ABSOLUTE) return;
    // With y pointing up, a column starts at the top edge and works down, while a row starts at
    // the left edge.
    float cursor = _layoutType == Type::VERTICAL ? _contentSize.height : 0.0f;
    for (Node* child : _children) {
        LayoutComponent* rules = LayoutComponent::getLayout(child);
        // A child without layout rules gets zero margins.
        auto margin = [rules](LayoutComponent::Edge e) { return rules ? rules->getMargin(e) : 0.0f; };
        const Size size = child->getContentSize();
        // A child that ignores its anchor is positioned by its lower left corner, which equals an
        // anchor of zero.
        const Vec2 anchor = child->isIgnoreAnchorPointForPosition() ? Vec2() : child->getAnchorPoint();
        if (_layoutType == Type::VERTICAL) {
            // In a layout 300 high, a child 50 high with margins of 10 above and 5 below and
            // anchor y 0.5 moves the cursor to 290, is placed at y 265 and leaves the cursor at
            // 235.
            cursor -= margin(LayoutComponent::Edge::Top);
            const float x = margin(LayoutComponent::Edge::Left) + anchor.x * size.width;
            child->setPosition(Vec2(x, cursor - (1.0f - anchor.y) * size.height));
            cursor -= size.height + margin(LayoutComponent::Edge::Bottom);
        } else {
            cursor += margin(LayoutComponent::Edge::Left);
            const float y =
                _contentSize.height - margin(LayoutComponent::Edge::Top) - (1.0f - anchor.y) * size.height;
            // The cursor marks the child's left edge, so the anchor's share of the width is added;
            // rows are aligned to the top.
            child->setPosition(Vec2(cursor + anchor.x * size.width, y));
            cursor += size.width + margin(LayoutComponent::Edge::Right);
        }
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_doLayoutDirty) doLayout();
    if (!_clippingEnabled || !renderer) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Returns before pushScissor, so each push below is matched by its pop.
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The clipped path replaces the base visit, so that the scissor encloses the children and the
    // background alike.
    renderer->pushScissor(getWorldRect());
    visitChildrenAndDraw(renderer, flags);
    renderer->popScissor();
}

Widget* Layout::createCloneInstance() {
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* model) {
    auto* layout = dynamic_cast<Layout*>(model);
    if (!layout) return;
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    // Copied only when the model has a colour, since the setter would otherwise turn the fill on.
    if (layout->_hasBackGroundColor) setBackGroundColor(layout->_backGroundColor);
    setBackGroundColorOpacity(layout->_backGroundOpacity);
    setBackGroundImage(layout->_backGroundImage);
}

} // namespace stage
