/*
 * Computes a bone's world matrix [a b; c d] and world position from its local pose and its parent,
 * and converts points between the two spaces. The parent's world transform must be up to date
 * first, because it is read as it stands. The getters and conversions use the last computed
 * matrix, so a change to the local pose shows only after another update.
 */
#include "skeleton/Bone.h"

#include <cmath>

namespace skeleton {

namespace {
constexpr float DEG = static_cast<float>(M_PI) / 180.0f;
}

void Bone::setToSetupPose() {
    x = _data->x;
    y = _data->y;
    rotation = _data->rotation;
    scaleX = _data->scaleX;
    scaleY = _data->scaleY;
    shearX = _data->shearX;
    shearY = _data->shearY;
}

void Bone::updateWorldTransform() {
    if (_parent)
        updateWorldTransform(_parent->a, _parent->b, _parent->c, _parent->d, _parent->worldX,
                             _parent->worldY);
    else
        updateWorldTransform(1, 0, 0, 1, 0, 0);
}

void Bone::updateWorldTransform(float pa, float pb, float pc, float pd, float px, float py) {
    // The position goes through the parent's full matrix in each mode; the transform mode below
    // limits only what the bone's axes inherit.
    worldX = pa * x + pb * y + px;
    worldY = pc * x + pd * y + py;

    // The local axes are built separately so that shear can tilt them apart. Rotation 90 with
    // scale 1 and no shear gives x axis (0, 1) and y axis (-1, 0).
    float rx = (rotation + shearX) * DEG, ry = (rotation + 90.0f + shearY) * DEG;
    float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;

    // The part of the parent's matrix the bone inherits, as [ia ib; ic id].
    float ia = pa, ib = pb, ic = pc, id = pd;
    switch (_data->transformMode) {
    case TransformMode::Normal:
        break;
    case TransformMode::OnlyTranslation:
        ia = 1, ib = 0, ic = 0, id = 1;
        break;
    case TransformMode::NoRotationOrReflection: {
        // Turn the parent's x axis back onto +x: what stays is its scale and shear.
        float len = std::sqrt(pa * pa + pc * pc);
        if (len > 1e-5f) {
            float cs = pa / len, sn = pc / len;
            float det = pa * pd - pb * pc;
            ia = len;
            ic = 0;
            ib = cs * pb + sn * pd;
            // The absolute value drops a mirrored parent's reflection. A parent turned by 90
            // degrees with scale 1 comes out as the identity.
            id = std::fabs(det) / len;
        } else {
            // The parent's x axis has no length, so there is no angle to undo; only the length of
            // its y axis is kept.
            ia = 0, ic = 0;
            ib = 0;
            id = std::sqrt(pb * pb + pd * pd);
        }
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Only the parent's rotation (and, for NoScale, its reflection).
        float len = std::sqrt(pa * pa + pc * pc);
        float cs = 1.0f, sn = 0.0f;
        if (len > 1e-5f) {
            cs = pa / len;
            sn = pc / len;
        } else {
            float l2 = std::sqrt(pb * pb + pd * pd);
            if (l2 > 1e-5f) {
                // The y axis is all that is left: the x axis is a quarter turn clockwise of it.
                cs = pd / l2;
                sn = -pb / l2;
            }
        }
        float flip = 1.0f;
        // A negative determinant means the parent is mirrored; NoScale keeps that by negating the
        // inherited y axis.
        if (_data->transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0) flip = -1.0f;
        ia = cs, ic = sn;
        ib = -sn * flip, id = cs * flip;
        break;
    }
    }
    a = ia * la + ib * lc;
    b = ia * lb + ib * ld;
    c = ic * la + id * lc;
    d = ic * lb + id * ld;
}

float Bone::getWorldRotationX() const {
    return std::atan2(c, a) / DEG;
}

float Bone::getWorldScaleX() const {
    // A length is not negative, so a mirrored bone still reports a positive scale.
    return std::sqrt(a * a + c * c);
}

float Bone::getWorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

stage::Vec2 Bone::localToWorld(const stage::Vec2& local) const {
    return {local.x * a + local.y * b + worldX, local.x * c + local.y * d + worldY};
}

stage::Vec2 Bone::worldToLocal(const stage::Vec2& world) const {
    float det = a * d - b * c;
    // A bone scaled to nothing has no inverse, so a default Vec2 is returned instead of dividing
    // by zero.
    if (std::fabs(det) < 1e-12f) return {};
    float inv = 1.0f / det;
    float dx = world.x - worldX, dy = world.y - worldY;
    return {(dx * d - dy * b) * inv, (dy * a - dx * c) * inv};
}

} // namespace skeleton
