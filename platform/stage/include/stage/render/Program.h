#pragma once
// A GLSL ES program linked from vertex and fragment source text, with its uniform table.

#include "stage/base/Mat4.h"
#include "stage/base/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class Program : public Ref {
public:
    // Fixed attribute locations, bound before every link.
    enum : uint32_t { ATTRIB_POSITION = 0, ATTRIB_COLOR = 1, ATTRIB_TEX_COORD = 2, ATTRIB_TEX_UNIT = 3 };

    struct Uniform {
        int location = -1;
        uint32_t type = 0; // GL type (GL_FLOAT_VEC2, GL_SAMPLER_2D...)
        int size = 1;      // array length
        // The bytes last sent to GL for it (empty: unknown), so an unchanged value is not sent again.
        mutable std::vector<uint8_t> sent;
    };

    // Compiles and links now when a context is current; null (with the compiler's or linker's
    // message in the log) when that fails. Without a context it builds at its first use.
    static Program* createWithSource(const std::string& vertexSource, const std::string& fragmentSource);
    ~Program() override;

    // Keeps the sources and builds them (compile, link, uniform table). False on failure.
    bool initWithSource(const std::string& vertexSource, const std::string& fragmentSource);
    // Drops the GL program (after a lost context); the sources stay for the next init or use.
    void reset();
    // Links the compiled shaders again and refreshes the uniform table.
    bool link();
    void updateUniforms();

    // Binds the program, building it first when needed; false when it cannot be used.
    bool use();
    bool isLinked() const { return _program != 0; }
    uint32_t getName() const { return _program; }
    const std::string& getVertexSource() const { return _vertexSource; }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    // The log of the last failed build, empty after a good one.
    const std::string& getErrorLog() const { return _errorLog; }

    // By name; array uniforms answer to their bare name. Null when the program lacks it.
    const Uniform* getUniform(const std::string& name) const;
    int getUniformLocation(const std::string& name) const;

    // Sets the renderer's uniforms that the program declares (matrices, u_texture).
    void setBuiltinUniforms(const Mat4& projection, const Mat4& modelView);
    // Points u_texture1 ... u_texture<count - 1> at their units (the multi-texture program).
    void setSamplerUnits(int count);
    // Whether `bytes` differ from what was last sent for the uniform; records them when they do.
    // The program must be in use and the caller sends them when true.
    bool takeUniformValue(const Uniform& uniform, const void* bytes, std::size_t size) const;
    // Changes whenever the uniform table is made again (a link, a lost context).
    uint32_t getUniformGeneration() const { return _uniformGeneration; }

protected:
    Program() = default;
    bool build();
    void forgetSentValues();
    uint32_t compile(uint32_t type, const std::string& source);

    std::string _vertexSource;
    std::string _fragmentSource;
    std::string _errorLog;
    uint32_t _program = 0;
    uint32_t _vertexShader = 0;
    uint32_t _fragmentShader = 0;
    uint32_t _contextId = 0;
    uint32_t _failedContext = 0;
    std::unordered_map<std::string, Uniform> _uniforms;
    int _locP = -1, _locMV = -1, _locMVP = -1, _locTexture = -1;
    std::vector<int> _locSamplers;
    // What the built-in uniforms last got.
    Mat4 _sentP, _sentMV, _sentMVP;
    bool _sentPKnown = false, _sentMVKnown = false, _sentMVPKnown = false;
    int _sentTexture = -1;
    int _sentSamplers = 0;
    uint32_t _uniformGeneration = 0;
};

} // namespace stage
