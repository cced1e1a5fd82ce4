/*
 * Represents 2D and 3D transforms and applies them to points and vectors. A fresh matrix is the
 * identity, the static create functions build particular transforms, and multiplication combines
 * them, where the order of the operands matters. Points act as column vectors, so the element at
 * row r and column c, counted from 0, is m[c * 4 + r].
 */
#pragma once
// 4x4 float matrix, column-major as GL expects (m[12..14] is the translation).

#include "stage/base/Vec.h"

namespace stage {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static const Mat4 IDENTITY;

    Mat4() = default;
    Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
         float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    static Mat4 createTranslation(float x, float y, float z);
    static Mat4 createScale(float x, float y, float z);
    // Counter-clockwise rotation around +z, in radians.
    static Mat4 createRotationZ(float angle);
    static Mat4 createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar);
    // fieldOfView in degrees.
    static Mat4 createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar);
    static Mat4 createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

    Mat4 operator*(const Mat4& o) const;
    // The product is finished in a temporary before the assignment, so m *= m is well defined.
    Mat4& operator*=(const Mat4& o) { return *this = *this * o; }
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    bool isIdentity() const;
    float determinant() const;
    // Returns false (and leaves the matrix) when it cannot be inverted.
    bool inverse();
    // Has no success flag; use inverse() where a matrix that cannot be inverted must be detected.
    Mat4 getInversed() const;
    Mat4 getTransposed() const;

    void translate(float x, float y, float z);
    void scale(float x, float y, float z);
    void rotateZ(float angle);

    // Takes w as 1, so the translation applies, and neither computes nor divides by the resulting
    // w, which matters for perspective matrices.
    Vec3 transformPoint(const Vec3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Takes z as 0. With a scale of 2 and m[12] = 5, m[13] = 0, the point (2, 3) becomes (9, 6).
    Vec2 transformPoint(const Vec2& p) const { return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]}; }
    Vec3 transformVector(const Vec3& v) const;
    Vec4 transformVector(const Vec4& v) const;
};

} // namespace stage
