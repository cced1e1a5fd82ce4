/*
 * Stores named uniform values for one Program and sends them to GL when a draw applies the state.
 * The setters convert each value into a Value record found or made by slot, apply activates the
 * program and its built-in uniforms, and send then uploads record by record. Each record caches
 * its uniform lookup, which is refreshed when the program or its uniform generation changes. A
 * state retains its program and the textures it holds, while the map of shared states retains
 * nothing.
 */
#include "stage/render/ProgramState.h"

#include "stage/render/GLDevice.h"
#include "stage/render/Program.h"
#include "stage/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <unordered_map>

namespace stage {

namespace {
// The shared states by program; entries leave when their state dies.
std::unordered_map<const Program*, ProgramState*>& sharedStates() {
    // The map holds plain pointers, so it keeps no state alive. The destructor and setProgram must
    // therefore erase a state's entry themselves.
    static std::unordered_map<const Program*, ProgramState*> states;
    return states;
}

std::size_t componentsOf(GLenum type) {
    switch (type) {
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
    case GL_FLOAT_MAT2:
        return 4;
    case GL_FLOAT_MAT3:
        return 9;
    case GL_FLOAT_MAT4:
        return 16;
    // Plain scalars and samplers end up here with one component.
    default:
        return 1;
    }
}

// Samplers count as integers because GL takes their texture unit through the glUniform1i family.
bool isIntType(GLenum type) {
    switch (type) {
    case GL_INT:
    case GL_INT_VEC2:
    case GL_INT_VEC3:
    case GL_INT_VEC4:
    case GL_BOOL:
    case GL_BOOL_VEC2:
    case GL_BOOL_VEC3:
    case GL_BOOL_VEC4:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
        return true;
    default:
        return false;
    }
}
} // namespace

// The result is autoreleased, so a caller that keeps it must retain it.
ProgramState* ProgramState::create(Program* program) {
    if (!program) return nullptr;
    auto* state = new ProgramState();
    state->setProgram(program);
    state->autorelease();
    return state;
}

// Callers that pass the same program get the same state, so a value set through one of them is
// seen by the others. The caller still has to retain the result to keep it.
ProgramState* ProgramState::getOrCreateWithProgram(Program* program) {
    if (!program) return nullptr;
    auto& states = sharedStates();
    auto it = states.find(program);
    if (it != states.end()) return it->second;
    ProgramState* state = create(program);
    state->_shared = true;
    states[program] = state;
    return state;
}

ProgramState::~ProgramState() {
    // The map is keyed by _program, so the entry has to go before the program is released below.
    if (_shared) {
        auto& states = sharedStates();
        auto it = states.find(_program);
        if (it != states.end() && it->second == this) states.erase(it);
    }
    for (Value& v : _values)
        if (v.texture) v.texture->release();
    if (_program) _program->release();
}

// The stored values survive a change of program, and send looks their names up again in the new
// one. A shared state stops being shared, because its map entry stands for the old program. Null
// is ignored, so a program once set cannot be removed this way.
void ProgramState::setProgram(Program* program) {
    if (!program || program == _program) return;
    program->retain();
    if (_shared) {
        auto& states = sharedStates();
        auto it = states.find(_program);
        if (it != states.end() && it->second == this) states.erase(it);
        _shared = false;
    }
    if (_program) _program->release();
    _program = program;
}

// The pointer is good only until _values grows, which slot can cause.
ProgramState::Value* ProgramState::find(const std::string& name) {
    for (Value& v : _values)
        if (v.name == name) return &v;
    return nullptr;
}

const ProgramState::Value* ProgramState::find(const std::string& name) const {
    for (const Value& v : _values)
        if (v.name == name) return &v;
    return nullptr;
}

// Returns the record for a name, adding it if needed, and gives it the new kind. A texture held
// under that name is released when the name turns into a number, since the number setters never
// look at v.texture.
ProgramState::Value& ProgramState::slot(const std::string& name, Kind kind) {
    Value* v = find(name);
    if (!v) {
        _values.emplace_back();
        v = &_values.back();
        v->name = name;
    }
    if (v->kind == Kind::Texture && kind != Kind::Texture && v->texture) {
        v->texture->release();
        v->texture = nullptr;
    }
    v->kind = kind;
    return *v;
}

// stride is the number of floats in one element: three Vec3 values would mean count 3, stride 3
// and nine floats copied.
void ProgramState::setFloats(const std::string& name, Kind kind, std::size_t count, const float* values,
                             std::size_t stride) {
    Value& v = slot(name, kind);
    v.count = count;
    v.floats.assign(values, values + count * stride);
}

void ProgramState::setUniformFloat(const std::string& name, float value) {
    setFloats(name, Kind::Float, 1, &value, 1);
}

void ProgramState::setUniformInt(const std::string& name, int value) {
    Value& v = slot(name, Kind::Int);
    v.count = 1;
    v.intValue = value;
    // The float copy serves getUniformValue and uniforms declared as float in the shader, while
    // intValue keeps the exact integer.
    v.floats.assign(1, static_cast<float>(value));
}

void ProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    // setFloats reads on from x, so the members of the vector must lie side by side in declaration
    // order. The Vec3 and Vec4 setters depend on the same layout.
    setFloats(name, Kind::Vec2, 1, &value.x, 2);
}

void ProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    setFloats(name, Kind::Vec3, 1, &value.x, 3);
}

void ProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    setFloats(name, Kind::Vec4, 1, &value.x, 4);
}

void ProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    setFloats(name, Kind::Mat4, 1, value.m, 16);
}

void ProgramState::setUniformFloatv(const std::string& name, std::size_t count, const float* values) {
    // A null array becomes an empty value, which send skips, leaving the uniform as it was in GL.
    if (!values) count = 0;
    setFloats(name, Kind::Float, count, values, 1);
}

void ProgramState::setUniformVec2v(const std::string& name, std::size_t count, const Vec2* values) {
    Value& v = slot(name, Kind::Vec2);
    v.count = values ? count : 0;
    v.floats.resize(v.count * 2);
    for (std::size_t i = 0; i < v.count; ++i) {
        v.floats[i * 2] = values[i].x;
        v.floats[i * 2 + 1] = values[i].y;
    }
}

void ProgramState::setUniformVec3v(const std::string& name, std::size_t count, const Vec3* values) {
    Value& v = slot(name, Kind::Vec3);
    v.count = values ? count : 0;
    v.floats.resize(v.count * 3);
    for (std::size_t i = 0; i < v.count; ++i) {
        v.floats[i * 3] = values[i].x;
        v.floats[i * 3 + 1] = values[i].y;
        v.floats[i * 3 + 2] = values[i].z;
    }
}

void ProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    Value* existing = find(name);
    // The unit must be read before slot changes the kind. A name keeps its unit while it stays a
    // texture, so swapping textures does not disturb the sampler; a new name takes the next
    // number.
    int unit = existing && existing->kind == Kind::Texture ? existing->unit : _nextUnit++;
    Value& v = slot(name, Kind::Texture);
    // Retain comes before release so that setting the same texture again cannot free it.
    if (texture) texture->retain();
    if (v.texture) v.texture->release();
    v.texture = texture;
    v.unit = unit;
    v.count = 1;
}

int ProgramState::getTextureUnit(const std::string& name) const {
    const Value* v = find(name);
    return v && v->kind == Kind::Texture ? v->unit : -1;
}

// Integers are returned too, as their float copy. For a texture or an unknown name, out is left
// untouched.
bool ProgramState::getUniformValue(const std::string& name, std::vector<float>& out) const {
    const Value* v = find(name);
    if (!v || v->kind == Kind::Texture) return false;
    out = v->floats;
    return true;
}

int ProgramState::getUniformInt(const std::string& name) const {
    const Value* v = find(name);
    return v && v->kind == Kind::Int ? v->intValue : 0;
}

Texture2D* ProgramState::getUniformTexture(const std::string& name) const {
    const Value* v = find(name);
    return v && v->kind == Kind::Texture ? v->texture : nullptr;
}

// Built-in uniforms go first and the stored values after them. On false nothing was sent, and the
// caller must not draw.
bool ProgramState::apply(const Mat4& projection, const Mat4& modelView) {
    if (!_program || !_program->use()) return false;
    _program->setBuiltinUniforms(projection, modelView);
    for (Value& v : _values)
        send(v);
    return true;
}

void ProgramState::send(Value& v) {
    // The cached pointer belongs to one program and one generation of its uniforms, so a mismatch
    // in either makes it unusable. A name the program lacks is cached as well and simply skipped.
    if (v.lookedUpIn != _program || v.lookedUpGeneration != _program->getUniformGeneration()) {
        v.uniform = _program->getUniform(v.name);
        v.lookedUpIn = _program;
        v.lookedUpGeneration = _program->getUniformGeneration();
    }
    const Program::Uniform* u = v.uniform;
    if (!u || u->location < 0) return;
    if (v.kind == Kind::Texture) {
        GLDevice::getInstance()->bindTexture(static_cast<unsigned>(v.unit),
                                             v.texture ? v.texture->getName() : 0);
        const GLint unit = v.unit;
        // The texture is bound on each send, but the sampler's unit is uploaded only when
        // takeUniformValue asks for it.
        if (_program->takeUniformValue(*u, &unit, sizeof unit)) glUniform1i(u->location, unit);
        return;
    }
    const std::size_t comps = componentsOf(u->type);
    if (comps == 0 || v.floats.empty()) return;
    // Never send more than either side holds.
    const std::size_t elements =
        std::min<std::size_t>(v.floats.size() / comps, static_cast<std::size_t>(u->size));
    if (elements == 0) return;
    const auto n = static_cast<GLsizei>(elements);
    const GLint loc = u->location;
    if (isIntType(u->type)) {
        std::vector<GLint> ints(elements * comps);
        for (std::size_t i = 0; i < ints.size(); ++i)
            ints[i] = static_cast<GLint>(v.floats[i]);
        // A float cannot hold each large integer exactly: 16777217 would come back as 16777216.
        // The stored integer replaces the converted one.
        if (v.kind == Kind::Int && comps == 1) ints[0] = v.intValue;
        if (!_program->takeUniformValue(*u, ints.data(), ints.size() * sizeof(GLint))) return;
        switch (comps) {
        case 1:
            glUniform1iv(loc, n, ints.data());
            break;
        case 2:
            glUniform2iv(loc, n, ints.data());
            break;
        case 3:
            glUniform3iv(loc, n, ints.data());
            break;
        default:
            glUniform4iv(loc, n, ints.data());
            break;
        }
        return;
    }
    const float* f = v.floats.data();
    if (!_program->takeUniformValue(*u, f, elements * comps * sizeof(float))) return;
    switch (u->type) {
    case GL_FLOAT:
        glUniform1fv(loc, n, f);
        break;
    case GL_FLOAT_VEC2:
        glUniform2fv(loc, n, f);
        break;
    case GL_FLOAT_VEC3:
        glUniform3fv(loc, n, f);
        break;
    case GL_FLOAT_VEC4:
        glUniform4fv(loc, n, f);
        break;
    case GL_FLOAT_MAT2:
        glUniformMatrix2fv(loc, n, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT3:
        glUniformMatrix3fv(loc, n, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT4:
        glUniformMatrix4fv(loc, n, GL_FALSE, f);
        break;
    default:
        break;
    }
}

} // namespace stage
