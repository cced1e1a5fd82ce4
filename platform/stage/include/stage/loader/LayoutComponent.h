#pragma once
// Layout rules a scene file gives a node (percent position and size, margins, stretch), applied
// against the parent's content size by the layout pass.

#include "stage/base/Geometry.h"
#include "stage/nodes/Component.h"

namespace stage {

class Node;

class LayoutComponent : public Component {
public:
    static constexpr const char* COMPONENT_NAME = "LayoutComponent";

    enum class Edge { Left, Right, Top, Bottom };
    // A stretched axis spans the parent between the two margins of that axis.
    enum class Stretch { None, Width, Height, Both };

    static LayoutComponent* create();
    bool init() override;

    // Fractions of the parent's size.
    void setPercentPosition(const Vec2& fraction);
    void setPercentSize(const Size& fraction);
    // Distance from the parent's edge to the node's box; a margin wins over the percent position
    // on its axis (left over right, bottom over top when both are set and the axis is not stretched).
    void setMargin(Edge edge, float distance);
    void setStretch(Stretch stretch) { _stretch = stretch; }

    bool hasPercentPosition() const { return _hasPercentPosition; }
    const Vec2& getPercentPosition() const { return _percentPosition; }
    bool hasPercentSize() const { return _hasPercentSize; }
    const Size& getPercentSize() const { return _percentSize; }
    bool hasMargin(Edge edge) const { return _hasMargin[static_cast<int>(edge)]; }
    float getMargin(Edge edge) const { return _margin[static_cast<int>(edge)]; }
    Stretch getStretch() const { return _stretch; }

    // A new component with the same rules.
    LayoutComponent* clone() const;

    // Applies the rules to the owner against its parent's content size (nothing without a parent).
    void refresh();

    // The node's rules, or null.
    static LayoutComponent* getLayout(const Node* node);
    // The layout pass: applies the rules of the root (against its parent, when it has one) and of
    // every descendant, each parent before its children.
    static void applyLayout(Node* root);

private:
    Vec2 _percentPosition;
    Size _percentSize;
    float _margin[4] = {0, 0, 0, 0};
    bool _hasMargin[4] = {false, false, false, false};
    bool _hasPercentPosition = false;
    bool _hasPercentSize = false;
    Stretch _stretch = Stretch::None;
};

} // namespace stage
