#pragma once
// The poseable properties of a skeleton (bone channels, slot colour and attachment, draw order),
// shared by the plain animation apply and the mixing animation state (private to the runtime).

#include <string>
#include <vector>

namespace skeleton {
class Skeleton;
class Timeline;
} // namespace skeleton

namespace skeleton::detail {

enum class PropertyKind { Rotate, Translate, Scale, Shear, Color, Attachment, DrawOrder };

struct PropertyValue {
    float v[4] = {0, 0, 0, 0};
    const std::string* name = nullptr;       // attachment: null hides it
    const std::vector<int>* order = nullptr; // draw order: null is the setup order
};

int propertyCount(const Skeleton& skeleton);
// The property a timeline keys; -1 for event timelines.
int propertyOf(const Timeline& timeline, const Skeleton& skeleton);
PropertyKind kindOf(int property, const Skeleton& skeleton);
// The setup value, or the value the skeleton has now.
void readProperty(const Skeleton& skeleton, int property, bool setup, PropertyValue& out);
// The absolute value the timeline gives at time; false before its first key.
bool sampleProperty(const Timeline& timeline, const Skeleton& skeleton, float time, PropertyValue& out);
void writeProperty(Skeleton& skeleton, int property, const PropertyValue& value);
// Moves current towards target by alpha (0..1); attachments and orders switch when alpha reaches
// threshold.
void mixProperty(PropertyKind kind, PropertyValue& current, const PropertyValue& target, float alpha,
                 bool switchAtFull);

} // namespace skeleton::detail
