/*
 * Builds shader programs from source or by cache key and checks what they declare, how failures
 * are reported and how a ProgramState holds uniform values. A state belongs to one program and
 * keeps its values on the CPU side, so they can be read back without drawing. One test goes all
 * the way to the screen, drawing a quad with a state and reading a pixel.
 */
#include "RenderFixture.h"

#include "stage/render/Program.h"

using namespace stage;
using namespace stage::test;

using ProgramTest = RenderFixture;

TEST_F(ProgramTest, FailedCompileReturnsNullAndLogsTheCompilerMessage) {
    std::vector<std::string> lines;
    LogSink previous =
        setLogSink([&](LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_VERT,
                                                 "void main() { gl_FragColor = undeclared; }");
    // The sink captures a local vector by reference, so the previous one is put back before any
    // assertion can leave the test early.
    setLogSink(previous);
    EXPECT_EQ(program, nullptr);
    ASSERT_FALSE(lines.empty());
    // The last line logged has to name both the failing shader stage and the identifier the
    // compiler rejected.
    EXPECT_NE(lines.back().find("fragment"), std::string::npos);
    EXPECT_NE(lines.back().find("undeclared"), std::string::npos);
    EXPECT_EQ(Program::createWithSource("", "void main() {}"), nullptr);
}

TEST_F(ProgramTest, EveryStockProgramBuildsAndDeclaresItsDocumentedNames) {
    using namespace stock;
    for (const char* key : {POSITION_TEXTURE_COLOR, POSITION_TEXTURE_COLOR_NO_MVP, POSITION_TEXTURE_A8_COLOR,
                            POSITION_TEXTURE_A8_COLOR_NO_MVP, POSITION_TEXTURE, POSITION_TEXTURE_ALPHA_TEST,
                            POSITION_TEXTURE_ALPHA_TEST_NO_MV, POSITION_COLOR, POSITION_COLOR_NO_MVP}) {
        // Adds the key to any failure message, since the same assertions run for every program in
        // the list.
        SCOPED_TRACE(key);
        Program* program = ProgramCache::getInstance()->getProgram(key);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->use());
        // Programs differ in how they take their transform, so either the projection matrix alone
        // or the combined matrix is accepted.
        EXPECT_TRUE(program->getUniform("u_PMatrix") || program->getUniform("u_MVPMatrix"));
    }
    EXPECT_NE(
        ProgramCache::getInstance()->getProgram(POSITION_TEXTURE_ALPHA_TEST)->getUniform("u_alphaValue"),
        nullptr);
    EXPECT_EQ(ProgramCache::getInstance()->getProgram("no such program"), nullptr);
}

TEST_F(ProgramTest, ArraysAreCopiedWhenSetAndSamplersTakeTheirOwnUnits) {
    const char* fragment = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform float u_weights[4];
uniform vec3 u_colors[2];
uniform int u_pick;
void main() {
    float w = 0.0;
    for (int i = 0; i < 4; ++i) w += u_weights[i];
    vec3 c = u_pick == 1 ? u_colors[1] : u_colors[0];
    gl_FragColor = vec4(c * w, 1.0) * texture2D(u_mask, v_texCoord).a * texture2D(u_texture, v_texCoord).a;
}
)";
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragment);
    ASSERT_NE(program, nullptr);
    ProgramState* state = ProgramState::create(program);
    {
        // The inner scope destroys both vectors before the quad is drawn, so the state cannot
        // depend on the caller's memory.
        std::vector<float> weights = {0.25f, 0.25f, 0.25f, 0.25f};
        state->setUniformFloatv("u_weights", weights.size(), weights.data());
        std::vector<Vec3> colors = {Vec3(1, 0, 0), Vec3(0, 1, 0)};
        state->setUniformVec3v("u_colors", colors.size(), colors.data());
        weights.assign(4, 9.0f); // the caller's buffer changes or goes away: the state kept its copy
    }
    state->setUniformInt("u_pick", 1);
    state->setUniformTexture("u_mask", solidTexture(2, 2, {255, 255, 255, 255}));
    // The shader samples both the mask and the quad's own texture, so the mask needs a unit of its
    // own.
    EXPECT_EQ(state->getTextureUnit("u_mask"), 1);

    renderer->beginFrame();
    quad(Rect(0, 0, 64, 64), solidTexture(2, 2, {255, 255, 255, 255}), state);
    frame();
    // The kept weights sum to 1, pick 1 selects the second colour and both alphas are 1, which
    // gives opaque green.
    expectNear(pixel(30, 30), {0, 255, 0, 255});
}

TEST_F(ProgramTest, SharedStatePerProgramIsDistinctFromTheStockDrawingState) {
    Program* program = ProgramCache::getInstance()->getProgram(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    ProgramState* shared = ProgramState::getOrCreateWithProgram(program);
    EXPECT_EQ(shared, ProgramState::getOrCreateWithProgram(program));
    // Keeping the two apart means that uniforms set on the shared state do not reach drawing that
    // uses the stock state.
    EXPECT_NE(shared, ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP));
    EXPECT_NE(ProgramState::create(program), shared);
}

TEST_F(ProgramTest, StoredValuesReadBackWithoutDrawing) {
    Program* program = ProgramCache::getInstance()->getProgram(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    ProgramState* state = ProgramState::create(program);
    const Vec3 positions[2] = {Vec3(1, 2, 3), Vec3(4, 5, 6)};
    state->setUniformVec3v("u_lightPos", 2, positions);
    state->setUniformVec2("u_size", Vec2(7, 8));
    state->setUniformInt("u_rotated", 1);
    Texture2D* texture = solidTexture(2, 2, {255, 255, 255, 255});
    state->setUniformTexture("u_normals", texture);

    std::vector<float> out;
    ASSERT_TRUE(state->getUniformValue("u_lightPos", out));
    // An array of vectors reads back flattened: two Vec3 values give six floats in order.
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(state->getUniformValue("u_size", out));
    // The same output vector is reused, and its six earlier floats are replaced, not appended to.
    EXPECT_EQ(out, (std::vector<float>{7, 8}));
    EXPECT_EQ(state->getUniformInt("u_rotated"), 1);
    EXPECT_EQ(state->getUniformTexture("u_normals"), texture);
    // Samplers and names never set give nothing; a later set replaces the read-back.
    EXPECT_FALSE(state->getUniformValue("u_normals", out));
    EXPECT_FALSE(state->getUniformValue("u_missing", out));
    // Reading a stored Vec2 as an int gives 0 instead of converting one of its components.
    EXPECT_EQ(state->getUniformInt("u_size"), 0);
    // A name is not tied to its first type: the float replaces the Vec2, and one value comes back
    // where there were two.
    state->setUniformFloat("u_size", 0.5f);
    ASSERT_TRUE(state->getUniformValue("u_size", out));
    EXPECT_EQ(out, (std::vector<float>{0.5f}));
}
