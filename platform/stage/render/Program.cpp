/*
 * Compiles and links a pair of shader sources and avoids sending uniform values the program
 * already holds. The sources are kept so that use can build late, when no context was current at
 * first, or again under another context. _contextId tells where the GL names are valid,
 * _failedContext where a build failed. Linking refills the uniform table and forgets the sent
 * values, as a new program holds none of them. setBuiltinUniforms and setSamplerUnits act on the
 * current program, so use must succeed before them.
 */
#include "stage/render/Program.h"

#include "stage/base/Log.h"
#include "stage/render/GLDevice.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace stage {

Program* Program::createWithSource(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new (std::nothrow) Program();
    if (!program) return nullptr;
    if (!program->initWithSource(vertexSource, fragmentSource)) {
        delete program;
        return nullptr;
    }
    program->autorelease();
    return program;
}

Program::~Program() {
    reset();
}

bool Program::initWithSource(const std::string& vertexSource, const std::string& fragmentSource) {
    reset();
    _vertexSource = vertexSource;
    _fragmentSource = fragmentSource;
    // New sources deserve a try even in the context where the old ones failed.
    _failedContext = 0;
    if (vertexSource.empty() || fragmentSource.empty()) {
        _errorLog = "empty shader source";
        log("Program: %s", _errorLog.c_str());
        return false;
    }
    // With no context the sources are accepted unchecked; errors in them show up in the first use
    // that builds.
    if (!GLDevice::getInstance()->isContextCurrent()) return true;
    return build();
}

void Program::reset() {
    GLDevice* device = GLDevice::getInstance();
    // Names are deleted only under the context that made them. Under another one the same number
    // may belong to an unrelated object, so there they are just dropped.
    if (device->getCurrentContext() == _contextId && _contextId != 0) {
        if (_program) {
            device->forgetProgram(_program);
            glDeleteProgram(_program);
        }
        if (_vertexShader) glDeleteShader(_vertexShader);
        if (_fragmentShader) glDeleteShader(_fragmentShader);
    }
    _program = _vertexShader = _fragmentShader = 0;
    _contextId = 0;
    _uniforms.clear();
    _locP = _locMV = _locMVP = _locTexture = -1;
    _locSamplers.clear();
    forgetSentValues();
}

uint32_t Program::compile(uint32_t type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The spare zero bytes keep the text terminated even when the driver reports a length of 0.
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, buffer.data());
    _errorLog = buffer.data();
    log("Program: failed to compile the %s shader: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
        _errorLog.c_str());
    glDeleteShader(shader);
    return 0;
}

bool Program::build() {
    _errorLog.clear();
    _vertexShader = compile(GL_VERTEX_SHADER, _vertexSource);
    // Skipped when the vertex shader failed, which leaves that shader's message in _errorLog.
    if (_vertexShader) _fragmentShader = compile(GL_FRAGMENT_SHADER, _fragmentSource);
    // Set before the checks because reset deletes names only when _contextId matches; otherwise a
    // vertex shader that compiled would leak when the fragment shader fails.
    _contextId = GLDevice::getInstance()->getCurrentContext();
    if (!_vertexShader || !_fragmentShader) {
        reset();
        // use reads this to avoid building again. reset leaves it alone, so the mark lasts until
        // new sources arrive or a build fails in another context.
        _failedContext = GLDevice::getInstance()->getCurrentContext();
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, _vertexShader);
    glAttachShader(_program, _fragmentShader);
    if (!link()) {
        reset();
        _failedContext = GLDevice::getInstance()->getCurrentContext();
        return false;
    }
    return true;
}

bool Program::link() {
    if (!_program) return false;
    // Attribute bindings take effect at the next link, so they must come before glLinkProgram.
    // Names the shader does not use do no harm.
    glBindAttribLocation(_program, ATTRIB_POSITION, "a_position");
    glBindAttribLocation(_program, ATTRIB_COLOR, "a_color");
    glBindAttribLocation(_program, ATTRIB_TEX_COORD, "a_texCoord");
    glBindAttribLocation(_program, ATTRIB_TEX_UNIT, "a_texUnit");
    glLinkProgram(_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
        glGetProgramInfoLog(_program, length, nullptr, buffer.data());
        _errorLog = buffer.data();
        log("Program: failed to link: %s", _errorLog.c_str());
        return false;
    }
    updateUniforms();
    return true;
}

void Program::forgetSentValues() {
    _sentPKnown = _sentMVKnown = _sentMVPKnown = false;
    // No unit is -1, so the next setBuiltinUniforms sends the texture unit again.
    _sentTexture = -1;
    _sentSamplers = 0;
    ++_uniformGeneration;
}

void Program::updateUniforms() {
    _uniforms.clear();
    _locSamplers.clear();
    forgetSentValues();
    if (!_program) return;
    GLint count = 0, maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length,
                           &size, &type, name.data());
        std::string key(name.data(), static_cast<size_t>(length));
        // GL reports an array with its first element: "u_weights[0]" is stored as "u_weights", a
        // name glGetUniformLocation accepts too.
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
        Uniform u;
        u.location = glGetUniformLocation(_program, key.c_str());
        u.type = type;
        u.size = size;
        _uniforms[key] = u;
    }
    _locP = getUniformLocation("u_PMatrix");
    _locMV = getUniformLocation("u_MVMatrix");
    _locMVP = getUniformLocation("u_MVPMatrix");
    _locTexture = getUniformLocation("u_texture");
    // Entry i belongs to "u_texture" plus i + 1. The search stops at the first gap, so with
    // u_texture1 and u_texture3 only the first is found; a sampler the shader never reads may be
    // missing as well.
    for (int unit = 1;; ++unit) {
        const int loc = getUniformLocation("u_texture" + std::to_string(unit));
        if (loc < 0) break;
        _locSamplers.push_back(loc);
    }
}

bool Program::use() {
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) return false;
    if (_program && _contextId != device->getCurrentContext()) {
        // Made under another context: its names mean nothing here; build again from the sources.
        _program = _vertexShader = _fragmentShader = 0;
        // The uniform table can stay for now: build ends in updateUniforms, which refills it, or
        // in reset, which clears it.
        _contextId = 0;
    }
    if (!_program) {
        // A failed build is not retried under the same context: it would fail and log every draw.
        if (_failedContext == device->getCurrentContext()) return false;
        if (!build()) return false;
    }
    device->useProgram(_program);
    return true;
}

const Program::Uniform* Program::getUniform(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? nullptr : &it->second;
}

int Program::getUniformLocation(const std::string& name) const {
    const Uniform* u = getUniform(name);
    // For unknown names -1 is returned, a location that glUniform calls ignore.
    return u ? u->location : -1;
}

namespace {
// Sends a matrix unless it is what the uniform holds already.
void sendMatrix(int location, const Mat4& value, Mat4& sent, bool& known) {
    if (location < 0 || (known && value == sent)) return;
    // ES 2 accepts only GL_FALSE for the transpose argument, so value.m has to be in column order
    // already.
    glUniformMatrix4fv(location, 1, GL_FALSE, value.m);
    sent = value;
    known = true;
}
} // namespace

void Program::setBuiltinUniforms(const Mat4& projection, const Mat4& modelView) {
    sendMatrix(_locP, projection, _sentP, _sentPKnown);
    sendMatrix(_locMV, modelView, _sentMV, _sentMVKnown);
    // The product is worked out only for shaders that use it, and an identity model-view saves the
    // multiplication. The model-view stands on the right because it applies to the vertex first.
    if (_locMVP >= 0) sendMatrix(_locMVP, modelView.isIdentity() ? projection : projection * modelView, _sentMVP, _sentMVPKnown);
    // The main texture stays on unit 0, so this is sent once after each link.
    if (_locTexture >= 0 && _sentTexture != 0) {
        glUniform1i(_locTexture, 0);
        _sentTexture = 0;
    }
}

void Program::setSamplerUnits(int count) {
    // count includes unit 0, which setBuiltinUniforms handles. A count of 4 with two extra
    // samplers gives n = 2, for units 1 and 2.
    const int n = std::min(count - 1, static_cast<int>(_locSamplers.size()));
    // The sampler for a unit never changes, so a smaller count needs no call and what was sent
    // before stays valid.
    if (n <= _sentSamplers) return;
    for (int i = 0; i < n; ++i)
        glUniform1i(_locSamplers[static_cast<std::size_t>(i)], i + 1);
    _sentSamplers = n;
}

bool Program::takeUniformValue(const Uniform& uniform, const void* bytes, std::size_t size) const {
    const auto* b = static_cast<const uint8_t*>(bytes);
    // True means the caller must send the value now, because it is recorded below as sent. The
    // comparison is by bytes, so 0.0 and -0.0 count as different, which costs only an extra call.
    if (uniform.sent.size() == size && std::memcmp(uniform.sent.data(), b, size) == 0) return false;
    uniform.sent.assign(b, b + size);
    return true;
}

} // namespace stage
