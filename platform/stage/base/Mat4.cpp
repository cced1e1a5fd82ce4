/*
 * Builds, combines, inverts and applies 4x4 float transforms. Elements are stored column by
 * column, so row r of column c is m[c * 4 + r] and a translation sits in m[12] to m[14]. Vectors
 * are columns multiplied on the right. Several factories change only a few elements of a new
 * matrix and so rely on the default constructor giving the identity.
 */
#include "stage/base/Mat4.h"

#include <cmath>
#include <cstring>

namespace stage {

const Mat4 Mat4::IDENTITY;

Mat4::Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
           float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
    // Arguments are given row by row.
    m[0] = m11; m[4] = m12; m[8] = m13;  m[12] = m14;
    m[1] = m21; m[5] = m22; m[9] = m23;  m[13] = m24;
    m[2] = m31; m[6] = m32; m[10] = m33; m[14] = m34;
    m[3] = m41; m[7] = m42; m[11] = m43; m[15] = m44;
}

Mat4 Mat4::createTranslation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::createScale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// The angle is in radians, and a positive one turns x towards y: a quarter turn takes (1, 0) to
// (0, 1).
Mat4 Mat4::createRotationZ(float angle) {
    Mat4 r;
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// Maps the box to -1..1 on each axis, with z = -zNear going to -1 and z = -zFar to 1. For left 0
// and right 800, m[0] is 0.0025 and m[12] is -1, so x = 800 lands on 1. Opposite bounds must
// differ, or the divisions are by zero.
Mat4 Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    std::memset(r.m, 0, sizeof r.m);
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = 2.0f / (zNear - zFar);
    r.m[12] = (left + right) / (left - right);
    r.m[13] = (top + bottom) / (bottom - top);
    r.m[14] = (zNear + zFar) / (zNear - zFar);
    r.m[15] = 1.0f;
    return r;
}

// fieldOfView is the full vertical angle in degrees. With zNear 1 and zFar 3, m[10] is -2 and
// m[14] is -3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3, so depth runs from -1 to
// 1 after the divide.
Mat4 Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar) {
    Mat4 r;
    std::memset(r.m, 0, sizeof r.m);
    float f = 1.0f / std::tan(fieldOfView * 0.5f * static_cast<float>(M_PI) / 180.0f);
    float range = 1.0f / (zNear - zFar);
    r.m[0] = f / aspectRatio;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) * range;
    // Copies -z into w, which makes the later divide by w shrink distant points; m[15] has to stay
    // 0 for this.
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * zFar * zNear * range;
    return r;
}

Mat4 Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    // The z axis points from target back to eye, so the camera looks along -z. eye and target must
    // differ, and up must not be parallel to the line between them, or an axis has zero length
    // before it is normalised.
    Vec3 zaxis = (eye - target).getNormalized();
    Vec3 xaxis = up.cross(zaxis).getNormalized();
    Vec3 yaxis = zaxis.cross(xaxis).getNormalized();
    Mat4 r;
    r.m[0] = xaxis.x; r.m[1] = yaxis.x; r.m[2] = zaxis.x;  r.m[3] = 0;
    r.m[4] = xaxis.y; r.m[5] = yaxis.y; r.m[6] = zaxis.y;  r.m[7] = 0;
    r.m[8] = xaxis.z; r.m[9] = yaxis.z; r.m[10] = zaxis.z; r.m[11] = 0;
    // Moves eye to the origin; the offsets are dot products because the translation is applied
    // after the rotation.
    r.m[12] = -xaxis.dot(eye);
    r.m[13] = -yaxis.dot(eye);
    r.m[14] = -zaxis.dot(eye);
    r.m[15] = 1;
    return r;
}

// The product applies o first and this matrix second: createTranslation(10, 0, 0) * createScale(2,
// 2, 2) takes x = 1 to 12.
Mat4 Mat4::operator*(const Mat4& o) const {
    // Column by column, four rows at once; each element sums its four products in the same order
    // as the plain formula, so results are the same to the bit.
    typedef float Column __attribute__((vector_size(16)));
    Column a[4];
    // memcpy avoids demanding 16-byte alignment of m, which a direct cast to Column would need.
    std::memcpy(a, m, sizeof a);
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        const float* b = o.m + col * 4;
        const Column c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        std::memcpy(r.m + col * 4, &c, sizeof c);
    }
    return r;
}

// Compares bits with no tolerance, so 0.0 and -0.0 differ. createRotationZ(0) stores -0.0 in m[4],
// and isIdentity therefore returns false for it.
bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }

bool Mat4::isIdentity() const { return *this == IDENTITY; }

// Expands along column pairs: a0 to a5 are the 2x2 minors of the first two columns, b0 to b5 those
// of the last two, and each product pairs minors from complementary rows.
float Mat4::determinant() const {
    float a0 = m[0] * m[5] - m[1] * m[4];
    float a1 = m[0] * m[6] - m[2] * m[4];
    float a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5];
    float a4 = m[1] * m[7] - m[3] * m[5];
    float a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12];
    float b1 = m[8] * m[14] - m[10] * m[12];
    float b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13];
    float b4 = m[9] * m[15] - m[11] * m[13];
    float b5 = m[10] * m[15] - m[11] * m[14];
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

// Divides the adjugate, built from the same minors as in determinant, by the determinant. On false
// the matrix is left unchanged.
bool Mat4::inverse() {
    float a0 = m[0] * m[5] - m[1] * m[4];
    float a1 = m[0] * m[6] - m[2] * m[4];
    float a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5];
    float a4 = m[1] * m[7] - m[3] * m[5];
    float a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12];
    float b1 = m[8] * m[14] - m[10] * m[12];
    float b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13];
    float b4 = m[9] * m[15] - m[11] * m[13];
    float b5 = m[10] * m[15] - m[11] * m[14];
    float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // The limit is absolute, so very small scales count as singular too: a uniform scale of
    // 0.00001 has a determinant near 1e-15 and is refused.
    if (std::fabs(det) <= 1e-12f) return false;

    // A separate result is needed because the lines below keep reading the original elements of m.
    Mat4 inv;
    inv.m[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    inv.m[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    inv.m[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    inv.m[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    inv.m[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    inv.m[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    inv.m[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    inv.m[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    inv.m[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    inv.m[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    inv.m[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    inv.m[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    inv.m[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    inv.m[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    inv.m[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    inv.m[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
    float invDet = 1.0f / det;
    for (float& v : inv.m) v *= invDet;
    *this = inv;
    return true;
}

// Gives back an unchanged copy when the matrix cannot be inverted; call inverse to learn whether
// it worked.
Mat4 Mat4::getInversed() const {
    Mat4 r = *this;
    r.inverse();
    return r;
}

Mat4 Mat4::getTransposed() const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i * 4 + j] = m[j * 4 + i];
    return r;
}

void Mat4::translate(float x, float y, float z) { *this *= createTranslation(x, y, z); }
void Mat4::scale(float x, float y, float z) { *this *= createScale(x, y, z); }
void Mat4::rotateZ(float angle) { *this *= createRotationZ(angle); }

// Leaves out the translation, as for a direction. To transform a point, use the Vec4 overload with
// w = 1.
Vec3 Mat4::transformVector(const Vec3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vec4 Mat4::transformVector(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

} // namespace stage
