#pragma once
// A bone of a posed skeleton: its local transform and the world transform computed from it.

#include "skeleton/BoneData.h"
#include "stage/base/Vec.h"

namespace skeleton {

class Bone {
public:
    explicit Bone(const BoneData& data) : _data(&data) { setToSetupPose(); }

    const BoneData& getData() const { return *_data; }
    const std::string& getName() const { return _data->name; }
    Bone* getParent() const { return _parent; }
    void setParent(Bone* parent) { _parent = parent; }

    // Local transform, relative to the parent.
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;

    // World transform in skeleton space: x' = a*x + b*y + worldX, y' = c*x + d*y + worldY.
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float worldX = 0.0f;
    float worldY = 0.0f;

    void setToSetupPose();
    // Parent must be up to date. For a root bone, the skeleton's placement is passed as parent matrix.
    void updateWorldTransform(float pa, float pb, float pc, float pd, float px, float py);
    void updateWorldTransform();

    float getWorldX() const { return worldX; }
    float getWorldY() const { return worldY; }
    // World rotation of the bone's x axis, degrees counter-clockwise.
    float getWorldRotationX() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    stage::Vec2 localToWorld(const stage::Vec2& local) const;
    stage::Vec2 worldToLocal(const stage::Vec2& world) const;

private:
    const BoneData* _data;
    Bone* _parent = nullptr;
};

} // namespace skeleton
