// The sprite benchmark's peer: the same moving sprites with SFML 2.5, drawn into a render texture.
// Prints "figure <key> <min> <median>" lines for the benchmark that runs it:
//   build_ns_<N>_<T>: building one sf::VertexArray per texture from the moved sprites, per sprite
//   frame_ms_<N>_<T>: sf::Sprite drawn one by one, the frame displayed and finished
// Arguments: width height repetitions.

#include "PeerSupport.h"

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Measures SFML on a grid of sprite and texture counts and prints one line per figure for the
// parent program to parse. For each case makeScene builds the sprites, move shifts them before
// each frame, and two timed loops follow: one fills vertex arrays without drawing them, the other
// draws into the render texture. Sprites point at their textures, so the texture vector must reach
// its full size before the first sprite is made and stay unchanged after. The base positions run
// parallel to the sprites, and one frame counter runs on through both loops.
struct Scene {
    std::vector<sf::Texture> textures;
    std::vector<sf::Sprite> sprites;
    std::vector<sf::Vector2f> base;
};

Scene makeScene(int count, int textureCount, int width, int height) {
    Scene scene;
    scene.textures.resize(static_cast<std::size_t>(textureCount));
    for (int t = 0; t < textureCount; ++t) {
        sf::Image image;
        image.create(64, 64, sf::Color(static_cast<sf::Uint8>(60 * t), 120, 200, 200));
        scene.textures[static_cast<std::size_t>(t)].loadFromImage(image);
        // Linear filtering, as our textures have by default.
        scene.textures[static_cast<std::size_t>(t)].setSmooth(true);
    }
    for (int i = 0; i < count; ++i) {
        // Neighbouring sprites take different textures when there are four, so drawing in order
        // changes texture at every sprite.
        sf::Sprite sprite(scene.textures[static_cast<std::size_t>(i % textureCount)]);
        // The centre of the 64x64 image, so that rotation and position apply to the middle of the
        // sprite.
        sprite.setOrigin(32, 32);
        sprite.setRotation(static_cast<float>(i * 7 % 360));
        // Scattered but repeatable: sprite 100 gets x = 3700 % 1536 = 628 and y = 9100 % 2048 =
        // 908 at the default size.
        scene.base.emplace_back(static_cast<float>((i * 37) % width), static_cast<float>((i * 91) % height));
        scene.sprites.push_back(sprite);
    }
    return scene;
}

// Offsets are taken from the base, so sprites never drift: at frame 10 sprite 7 sits 17 % 16 = 1
// to the right and 2 down. The position differs from one frame to the next, which makes SFML
// compute the transform anew.
void move(Scene& scene, int frame) {
    for (std::size_t i = 0; i < scene.sprites.size(); ++i)
        scene.sprites[i].setPosition(scene.base[i].x + static_cast<float>((frame + i) % 16),
                                     scene.base[i].y + static_cast<float>(frame % 8));
}

} // namespace

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 1536;
    const int height = argc > 2 ? std::atoi(argv[2]) : 2048;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;
    sf::RenderTexture target;
    if (!target.create(static_cast<unsigned>(width), static_cast<unsigned>(height))) return 1;
    for (int count : {500, 2000, 10000})
        for (int textureCount : {1, 4}) {
            Scene scene = makeScene(count, textureCount, width, height);
            const std::string suffix = "_" + std::to_string(count) + "_" + std::to_string(textureCount);
            // CPU: the vertex arrays a batching SFML program would build each frame.
            std::vector<sf::VertexArray> arrays(static_cast<std::size_t>(textureCount), sf::VertexArray(sf::Quads));
            std::vector<double> build;
            int frame = 0;
            for (int r = 0; r < repetitions; ++r) {
                // 400, 100 or 20 frames for the three counts, so each repetition handles 200,000
                // sprites whatever the case.
                const int frames = std::max(4, 200000 / count);
                const auto start = std::chrono::steady_clock::now();
                for (int f = 0; f < frames; ++f, ++frame) {
                    move(scene, frame);
                    // Clearing keeps the allocated memory, so later frames append without growing
                    // the arrays again.
                    for (auto& a : arrays)
                        a.clear();
                    for (std::size_t i = 0; i < scene.sprites.size(); ++i) {
                        const sf::Sprite& s = scene.sprites[i];
                        const sf::Transform& t = s.getTransform();
                        const sf::FloatRect local = s.getLocalBounds();
                        const sf::Color c = s.getColor();
                        // The same remainder as in makeScene, so each array holds just the sprites
                        // of one texture.
                        sf::VertexArray& a = arrays[i % static_cast<std::size_t>(textureCount)];
                        // Four corners in order around the sprite, as sf::Quads needs. SFML takes
                        // texture coordinates in pixels, hence 64 and not 1.
                        a.append(sf::Vertex(t.transformPoint(0, 0), c, sf::Vector2f(0, 0)));
                        a.append(sf::Vertex(t.transformPoint(0, local.height), c, sf::Vector2f(0, 64)));
                        a.append(sf::Vertex(t.transformPoint(local.width, local.height), c, sf::Vector2f(64, 64)));
                        a.append(sf::Vertex(t.transformPoint(local.width, 0), c, sf::Vector2f(64, 0)));
                    }
                }
                build.push_back(peers::seconds(start) * 1e9 / frames / count);
            }
            // The key, such as build_ns_500_1, must match the one the parent program looks up.
            peers::printFigure("build_ns" + suffix, build);
            // The whole frame: one sf::Sprite draw each, as SFML programs draw sprites.
            std::vector<double> frameMs;
            for (int r = 0; r < repetitions; ++r) {
                const int frames = 3;
                const auto start = std::chrono::steady_clock::now();
                for (int f = 0; f < frames; ++f, ++frame) {
                    move(scene, frame);
                    target.clear(sf::Color::Black);
                    for (const sf::Sprite& s : scene.sprites)
                        target.draw(s);
                    target.display();
                    // Waits until the driver has finished, so the time covers the drawing and not
                    // just the queuing of it.
                    glFinish();
                }
                frameMs.push_back(peers::seconds(start) * 1e3 / frames);
            }
            peers::printFigure("frame_ms" + suffix, frameMs);
        }
    return 0;
}
