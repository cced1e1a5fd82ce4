#include "stage/ui/Layout.h"

#include "stage/loader/LayoutComponent.h"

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
    _hasBackGroundColor = true;
}

void Layout::setBackGroundImage(const std::string& file) {
    _backGroundImage = file;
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
}

void Layout::doLayout() {
    _doLayoutDirty = false;
    if (_layoutType == Type::ABSOLUTE) return;
    float cursor = _layoutType == Type::VERTICAL ? _contentSize.height : 0.0f;
    for (Node* child : _children) {
        LayoutComponent* rules = LayoutComponent::getLayout(child);
        auto margin = [rules](LayoutComponent::Edge e) { return rules ? rules->getMargin(e) : 0.0f; };
        const Size size = child->getContentSize();
        const Vec2 anchor = child->isIgnoreAnchorPointForPosition() ? Vec2() : child->getAnchorPoint();
        if (_layoutType == Type::VERTICAL) {
            cursor -= margin(LayoutComponent::Edge::Top);
            const float x = margin(LayoutComponent::Edge::Left) + anchor.x * size.width;
            child->setPosition(Vec2(x, cursor - (1.0f - anchor.y) * size.height));
            cursor -= size.height + margin(LayoutComponent::Edge::Bottom);
        } else {
            cursor += margin(LayoutComponent::Edge::Left);
            const float y =
                _contentSize.height - margin(LayoutComponent::Edge::Top) - (1.0f - anchor.y) * size.height;
            child->setPosition(Vec2(cursor + anchor.x * size.width, y));
            cursor += size.width + margin(LayoutComponent::Edge::Right);
        }
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_doLayoutDirty) doLayout();
    Widget::visit(renderer, parentTransform, parentFlags);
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
    if (layout->_hasBackGroundColor) setBackGroundColor(layout->_backGroundColor);
    setBackGroundColorOpacity(layout->_backGroundOpacity);
    setBackGroundImage(layout->_backGroundImage);
}

} // namespace stage
