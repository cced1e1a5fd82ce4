#pragma once
// A program with the uniform values to use with it. Values are stored when set and sent to GL when
// a command that uses the state executes, so a node may set them after its draw was queued.

#include "stage/base/Mat4.h"
#include "stage/base/Ref.h"
#include "stage/base/Vec.h"
#include "stage/render/Program.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

class Texture2D;

class ProgramState : public Ref {
public:
    // A state of its own for the program (null for a null program).
    static ProgramState* create(Program* program);
    // The one state of that program that every caller asking for it shares, made on first
    // request. It lives while someone holds it (not retained by the cache).
    static ProgramState* getOrCreateWithProgram(Program* program);
    ~ProgramState() override;

    Program* getProgram() const { return _program; }
    // Changes the program and keeps the values set so far.
    void setProgram(Program* program);

    void setUniformFloat(const std::string& name, float value);
    void setUniformInt(const std::string& name, int value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // Arrays are copied: the caller's buffer may go away once the call returns.
    void setUniformFloatv(const std::string& name, std::size_t count, const float* values);
    void setUniformVec2v(const std::string& name, std::size_t count, const Vec2* values);
    void setUniformVec3v(const std::string& name, std::size_t count, const Vec3* values);
    // Bound on a texture unit of its own (1, 2, ... in the order first set); the state retains it.
    void setUniformTexture(const std::string& name, Texture2D* texture);

    bool hasUniformValue(const std::string& name) const { return find(name) != nullptr; }
    // Read-back of what was stored, without GL (tests check what a component sent): the floats
    // of a value, arrays flattened, ints as floats. False when nothing of that name is stored or
    // it is a sampler.
    bool getUniformValue(const std::string& name, std::vector<float>& out) const;
    // The value set with setUniformInt, or 0.
    int getUniformInt(const std::string& name) const;
    // The texture stored for a sampler, or null.
    Texture2D* getUniformTexture(const std::string& name) const;
    // The unit of a sampler set here, or -1.
    int getTextureUnit(const std::string& name) const;

    // Uses the program and sends the renderer's matrices and every stored value. False when the
    // program cannot be used (no context, failed build).
    bool apply(const Mat4& projection, const Mat4& modelView);

private:
    enum class Kind { Float, Int, Vec2, Vec3, Vec4, Mat4, Texture };
    struct Value {
        std::string name;
        Kind kind = Kind::Float;
        std::size_t count = 1;
        std::vector<float> floats;
        int intValue = 0;
        Texture2D* texture = nullptr;
        int unit = 0;
        // The program's uniform of that name, looked up once per uniform table.
        const Program* lookedUpIn = nullptr;
        uint32_t lookedUpGeneration = 0;
        const Program::Uniform* uniform = nullptr;
    };

    ProgramState() = default;
    Value* find(const std::string& name);
    const Value* find(const std::string& name) const;
    Value& slot(const std::string& name, Kind kind);
    void setFloats(const std::string& name, Kind kind, std::size_t count, const float* values,
                   std::size_t stride);
    void send(Value& value);

    Program* _program = nullptr;
    bool _shared = false;
    std::vector<Value> _values;
    int _nextUnit = 1;
};

} // namespace stage
