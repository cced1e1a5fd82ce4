/*
 * Simulates an emitter on the CPU and draws its living particles as textured quads in one triangle
 * command. Settings come from a dictionary, which may be read from a file and cached, or start
 * from a bare particle count. Each update first emits through addParticle, then ages and moves
 * what is in _particles, and draw turns that list into vertices. The emitter's origin is stored in
 * a particle at birth and compared with the current one when drawing, which decides whether
 * particles follow the node. Texture and blend are settled together, since either one affects how
 * colours are written.
 */
#include "stage/nodes/ParticleSystem.h"

#include "stage/base/Log.h"
#include "stage/base/Random.h"
#include "stage/io/FileUtils.h"
#include "stage/render/Image.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/RenderCommand.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

#include <memory>
#include <unordered_map>

#include "../render/Inflate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stage {

namespace {
constexpr float DEG = 3.14159265358979f / 180.0f;

float minusOneToOne() {
    return Random::range(-1.0f, 1.0f);
}

// A number of the definition; the fallback when it is missing or no finite float.
float number(const ValueMap& d, const char* key, float fallback = 0.0f) {
    auto it = d.find(key);
    if (it == d.end() || it->second.isNull()) return fallback;
    const double value = it->second.asDouble();
    // The range is tested while the value is still a double, because casting one outside the float
    // range is undefined.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()
               ? static_cast<float>(value)
               : fallback;
}

// A whole number of the definition, clamped to [low, high] before it becomes an int.
int whole(const ValueMap& d, const char* key, int low, int high, int fallback) {
    const float value = number(d, key, static_cast<float>(fallback));
    // The int limits are compared as floats. The largest int rounds up to 2147483648 there, so a
    // value that reaches it returns high and is not cast, while the next smaller float still fits
    // an int.
    return value <= low ? low : value >= high ? high : static_cast<int>(value);
}

// A GL blend factor: an enum value, or the fallback for anything that cannot be one.
uint32_t blendFactor(const ValueMap& d, const char* key, uint32_t fallback) {
    const float value = number(d, key, static_cast<float>(fallback));
    return value >= 0 && value <= 0xFFFF && value == std::floor(value) ? static_cast<uint32_t>(value) : fallback;
}

std::string text(const ValueMap& d, const char* key) {
    auto it = d.find(key);
    return it == d.end() || it->second.isNull() ? std::string() : it->second.asString();
}

Color4F colorOf(const ValueMap& d, const char* prefix) {
    // A prefix of "startColor" reads startColorRed, startColorGreen, startColorBlue and
    // startColorAlpha; a missing channel is 0.
    const std::string p(prefix);
    return Color4F(number(d, (p + "Red").c_str()), number(d, (p + "Green").c_str()),
                   number(d, (p + "Blue").c_str()), number(d, (p + "Alpha").c_str()));
}

// NaN (from colours that overflowed) reads as 0.
float clamp01(float v) {
    // NaN fails the outer comparison and so ends at 0. Testing for v < 0 first would send it to
    // the other branch.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
} // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    if (!system->initWithFile(plistFile)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary, const std::string& folder) {
    auto* system = new ParticleSystem();
    if (!system->initWithDictionary(dictionary, folder)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    if (!system->initWithTotalParticles(count)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem::~ParticleSystem() {
    if (_texture) _texture->release();
}

bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init() || count <= 0) return false;
    _totalParticles = count;
    // The reservation is capped so that a huge count costs no memory up front; the vector grows
    // past it when needed.
    _particles.reserve(static_cast<size_t>(std::min(count, 10000)));
    _active = true;
    _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

namespace {
// Never destroyed: engines torn down by static destructors at exit still purge it.
std::unordered_map<std::string, std::shared_ptr<const ValueMap>>& definitions() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<const ValueMap>>();
    return *cache;
}
} // namespace

void ParticleSystem::purgeDefinitionCache() {
    definitions().clear();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        log("ParticleSystem: \"%s\" not found", plistFile.c_str());
        return false;
    }
    // operator[] inserts an empty pointer for a new path. It is filled below or erased again on
    // failure, so a failed load is tried afresh next time.
    std::shared_ptr<const ValueMap>& cached = definitions()[fullPath];
    if (!cached) {
        auto dict = std::make_shared<ValueMap>(files->getValueMapFromFile(fullPath));
        if (dict->empty()) {
            definitions().erase(fullPath);
            log("ParticleSystem: \"%s\" is not a particle definition", plistFile.c_str());
            return false;
        }
        cached = std::move(dict);
    }
    // This copy shares ownership, so the definition outlives a purge of the cache during
    // initialisation.
    const std::shared_ptr<const ValueMap> dict = cached;
    const auto slash = fullPath.find_last_of('/');
    // The folder keeps its trailing slash so that a texture name can be appended directly:
    // "fx/fire.plist" gives "fx/".
    return initWithDictionary(*dict,
                              slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& folder) {
    int maxParticles = whole(d, "maxParticles", 0, std::numeric_limits<int>::max(), 0);
    // The cap applies to definitions only; initWithTotalParticles accepts a larger count from
    // other callers.
    if (maxParticles > MAX_PARTICLES) {
        log("ParticleSystem: %s asks for %d particles; it gets %d, the most a system has",
            folder.empty() ? "a definition" : ("the definition in " + folder).c_str(), maxParticles, MAX_PARTICLES);
        maxParticles = MAX_PARTICLES;
    }
    // Must run before the fields are read, as it sets a default _blend that the definition then
    // replaces.
    if (!initWithTotalParticles(maxParticles)) {
        log("ParticleSystem: maxParticles must be positive");
        return false;
    }
    _angle = number(d, "angle");
    _angleVar = number(d, "angleVariance");
    _duration = number(d, "duration", DURATION_INFINITY);
    _blend.src = blendFactor(d, "blendFuncSource", blend::ONE);
    _blend.dst = blendFactor(d, "blendFuncDestination", blend::ONE_MINUS_SRC_ALPHA);
    _startColor = colorOf(d, "startColor");
    _startColorVar = colorOf(d, "startColorVariance");
    _endColor = colorOf(d, "finishColor");
    _endColorVar = colorOf(d, "finishColorVariance");
    _startSize = number(d, "startParticleSize");
    _startSizeVar = number(d, "startParticleSizeVariance");
    _endSize = number(d, "finishParticleSize");
    _endSizeVar = number(d, "finishParticleSizeVariance");
    _sourcePosition = Vec2(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    _posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
    _startSpin = number(d, "rotationStart");
    _startSpinVar = number(d, "rotationStartVariance");
    _endSpin = number(d, "rotationEnd");
    _endSpinVar = number(d, "rotationEndVariance");
    // The value is clamped to 0 or 1 first, so 2 also selects RADIUS and a negative number selects
    // GRAVITY. Only the fields of the chosen mode are read.
    _mode = whole(d, "emitterType", 0, 1, 0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    if (_mode == Mode::GRAVITY) {
        _gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
        _speed = number(d, "speed");
        _speedVar = number(d, "speedVariance");
        _radialAccel = number(d, "radialAcceleration");
        _radialAccelVar = number(d, "radialAccelVariance");
        _tangentialAccel = number(d, "tangentialAcceleration");
        _tangentialAccelVar = number(d, "tangentialAccelVariance");
        _rotationIsDir = number(d, "rotationIsDir") != 0.0f;
    } else {
        // Particles start at the maximum radius and head for the minimum one, so they move inwards
        // when the two differ as named.
        _startRadius = number(d, "maxRadius");
        _startRadiusVar = number(d, "maxRadiusVariance");
        _endRadius = number(d, "minRadius");
        _endRadiusVar = number(d, "minRadiusVariance");
        _rotatePerSecond = number(d, "rotatePerSecond");
        _rotatePerSecondVar = number(d, "rotatePerSecondVariance");
    }
    _life = number(d, "particleLifespan");
    _lifeVar = number(d, "particleLifespanVariance");
    // Emitting the full count over one lifespan keeps the system about full: 200 particles living
    // 4 seconds give 50 per second. A lifespan of zero or less gives rate 0, and update then emits
    // nothing.
    _emissionRate = _life > 0 ? static_cast<float>(_totalParticles) / _life : 0.0f;
    _yCoordFlipped = number(d, "yCoordFlipped") == 1.0f;

    const std::string textureName = text(d, "textureFileName");
    Texture2D* texture = nullptr;
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    if (!textureName.empty()) {
        // A relative name is looked for beside the definition first, then as given. Image data
        // inside the definition is used only when neither yields a texture.
        if (!folder.empty() && !files->isAbsolutePath(textureName) &&
            files->isFileExist(folder + textureName))
            texture = cache->addImage(folder + textureName);
        if (!texture && files->isFileExist(textureName)) texture = cache->addImage(textureName);
    }
    if (!texture) {
        const std::string embedded = text(d, "textureImageData");
        const std::string key = textureName.empty() ? folder + "#embedded" : textureName;
        texture = cache->getTextureForKey(key);
        if (!texture && !embedded.empty()) {
            std::vector<uint8_t> png;
            std::vector<uint8_t> packed = decodeBase64(embedded);
            // Bytes that do not inflate are taken as the image itself, so both compressed and
            // plain image data can be embedded.
            if (!inflateData(packed, png)) png = std::move(packed);
            auto* image = new Image();
            if (image->initWithImageData(png.data(), png.size())) texture = cache->addImage(image, key);
            image->release();
        }
    }
    if (!texture) {
        log("ParticleSystem: no texture \"%s\"", textureName.c_str());
        return false;
    }
    // Comes after _blend has been read, because setTexture derives the colour handling from the
    // texture and the blend together.
    setTexture(texture);
    return true;
}

void ParticleSystem::setTotalParticles(int count) {
    if (count <= 0) return;
    _totalParticles = count;
    // Lowering the limit drops the particles at the end of the list at once instead of letting
    // them live out.
    if (static_cast<int>(_particles.size()) > count) _particles.resize(static_cast<size_t>(count));
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blend) {
    if (_blend == blend) return;
    _blend = blend;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    // The default blend on a premultiplied texture takes premultiplied colours; on a straight one
    // it becomes the straight-alpha blend.
    _opacityModifyRGB = false;
    // With any other blend the flag stays false, and draw writes colours without multiplying them
    // by alpha.
    if (_texture && _blend == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

// Gives the reference point of the emitter in the space that the position type uses: world space
// for FREE, the parent's space for RELATIVE, and a constant zero for GROUPED. addParticle and draw
// must both use it, as draw relies on the difference between the two results.
Vec2 ParticleSystem::emitterOrigin() const {
    switch (_positionType) {
    case PositionType::FREE:
        return convertToWorldSpace(Vec2::ZERO);
    case PositionType::RELATIVE:
        return _position;
    case PositionType::GROUPED:
        break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::addParticle() {
    if (isFull()) return;
    Particle p;
    // Variances spread a value evenly to both sides: a life of 2 with variance 0.5 gives 1.5 to
    // 2.5 seconds. The lower bound of 0 catches a variance larger than the life.
    p.timeToLive = std::max(0.0f, _life + _lifeVar * minusOneToOne());
    p.pos = Vec2(_sourcePosition.x + _posVar.x * minusOneToOne(),
                 _sourcePosition.y + _posVar.y * minusOneToOne());
    auto colorWithVar = [](const Color4F& c, const Color4F& v) {
        return Color4F(clamp01(c.r + v.r * minusOneToOne()), clamp01(c.g + v.g * minusOneToOne()),
                       clamp01(c.b + v.b * minusOneToOne()), clamp01(c.a + v.a * minusOneToOne()));
    };
    const Color4F start = colorWithVar(_startColor, _startColorVar);
    const Color4F end = colorWithVar(_endColor, _endColorVar);
    p.color = start;
    // Stands in as the divisor for a particle with no lifetime, which would otherwise divide by
    // zero. Such a particle is removed in the ageing pass.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    // Changes are stored per second: red going from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life);
    p.size = std::max(0.0f, _startSize + _startSizeVar * minusOneToOne());
    // The special end size means that the particle has no size change to work out, so the end
    // variance is not applied either.
    if (_endSize != START_SIZE_EQUAL_TO_END_SIZE) {
        const float endSize = std::max(0.0f, _endSize + _endSizeVar * minusOneToOne());
        p.deltaSize = (endSize - p.size) / life;
    }
    const float startSpin = _startSpin + _startSpinVar * minusOneToOne();
    const float endSpin = _endSpin + _endSpinVar * minusOneToOne();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    p.startPos = emitterOrigin();
    const float a = (_angle + _angleVar * minusOneToOne()) * DEG;
    if (_mode == Mode::GRAVITY) {
        const float s = _speed + _speedVar * minusOneToOne();
        p.dir = Vec2(std::cos(a), std::sin(a)) * s;
        p.radialAccel = _radialAccel + _radialAccelVar * minusOneToOne();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * minusOneToOne();
        // The angle is negated because draw negates rotation again. A direction of (0, 1) gives
        // -90 here and a quad turned by +90 degrees, with its x axis along the movement.
        if (_rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / DEG;
    } else {
        p.radius = _startRadius + _startRadiusVar * minusOneToOne();
        if (_endRadius != START_RADIUS_EQUAL_TO_END_RADIUS)
            p.deltaRadius = (_endRadius + _endRadiusVar * minusOneToOne() - p.radius) / life;
        p.angle = a;
        // Holds radians per second despite its name, since update adds it to an angle in radians:
        // 90 degrees is stored as about 1.57.
        p.degreesPerSecond = (_rotatePerSecond + _rotatePerSecondVar * minusOneToOne()) * DEG;
    }
    _particles.push_back(p);
}

void ParticleSystem::stopSystem() {
    // Ends emission only. Living particles stay in the list, and update goes on moving them until
    // they expire.
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    // Unlike stopSystem, a reset discards the living particles and starts the duration again.
    _particles.clear();
}

void ParticleSystem::update(float dt) {
    if (dt < 0) return;
    if (_active && _emissionRate > 0) {
        // Seconds between two particles. At 50 per second this is 0.02, so a step of 0.05 emits
        // two and carries about 0.01 over to the next update.
        const float rate = 1.0f / _emissionRate;
        // Time does not build up while the system is full, otherwise a burst would follow as soon
        // as places became free.
        if (!isFull()) _emitCounter += dt;
        while (!isFull() && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }
    const float flip = _yCoordFlipped ? -1.0f : 1.0f;
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle takes the place of the dead one, which avoids shifting the list
            // but does not keep its order. The index stays put so that the moved particle gets its
            // own step.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_mode == Mode::GRAVITY) {
            // The position is the offset from the emitter, so its direction points outwards. At
            // exactly zero there is no direction, and only gravity acts.
            Vec2 radial = p.pos.isZero() ? Vec2() : p.pos.getNormalized();
            // A quarter turn of the outward direction: (1, 0) becomes (0, 1). It has to be
            // computed before radial is scaled by its own acceleration.
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial *= p.radialAccel;
            Vec2 accel = (radial + tangential + _gravity) * dt;
            p.dir += accel;
            // The flip is applied to the step alone, so p.dir keeps the unflipped direction that
            // the accelerations add to.
            p.pos += Vec2(p.dir.x, p.dir.y * flip) * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius in each step and does not build on the
            // previous one. Angle 0 with radius 10 lies at (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius * flip);
        }
        // Colours may drift outside 0 to 1 here; draw clamps them.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (_autoRemoveOnFinish && !_active && _particles.empty() && _parent) {
        // Kept as the last step, because removal may destroy this object and no member may be
        // touched afterwards.
        unscheduleUpdate();
        _parent->removeChild(this, true);
    }
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Updates run only between onEnter and onExit, so a system that has left the scene neither
    // emits nor ages, and resumes with the particles it had.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!_texture || _particles.empty() || !renderer || !renderer->isActive()) return;
    const Vec2 origin = emitterOrigin();
    const Mat4 toNode = _positionType == PositionType::FREE ? getWorldToNodeTransform() : Mat4();
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<uint16_t> indices;
    // Indices are 16 bits wide, and four vertices per particle allow 16383 particles, with 65531
    // as the highest index. Particles beyond that are still simulated but not drawn.
    const size_t count = std::min<size_t>(_particles.size(), 65535 / 4);
    vertices.reserve(count * 4);
    indices.reserve(count * 6);
    const float opacity = getDisplayedOpacity() / 255.0f;
    const float top = _yCoordFlipped ? 1.0f : 0.0f, bottom = _yCoordFlipped ? 0.0f : 1.0f;
    for (size_t i = 0; i < count; ++i) {
        const Particle& p = _particles[i];
        Vec2 pos = p.pos;
        if (_positionType == PositionType::FREE) {
            // Born at a world point: shown there whatever the emitter did since.
            pos = toNode.transformPoint(p.startPos) + p.pos - toNode.transformPoint(origin);
        } else if (_positionType == PositionType::RELATIVE) {
            // Takes back the emitter's movement since birth. If it went from x 100 to 130, a
            // particle at offset 5 is drawn at -25, which is still 105 in the parent's space.
            // GROUPED needs no such step and follows the node.
            pos = p.pos - (origin - p.startPos);
        }
        const float a = clamp01(p.color.a) * opacity;
        // Premultiplied blending expects colours already scaled by alpha, including the node's
        // opacity. Full red at alpha 0.5 is written as 127 with the flag and as 255 without it;
        // the alpha byte is 127 in both cases.
        const float m = _opacityModifyRGB ? a : 1.0f;
        const Color4B color(static_cast<uint8_t>(clamp01(p.color.r) * m * 255),
                            static_cast<uint8_t>(clamp01(p.color.g) * m * 255),
                            static_cast<uint8_t>(clamp01(p.color.b) * m * 255),
                            static_cast<uint8_t>(a * 255));
        const float h = p.size / 2;
        // Negated so that a positive rotation turns the quad clockwise when y points up.
        const float r = -p.rotation * DEG;
        const float c = std::cos(r), s = std::sin(r);
        // Turns the corner about the particle's centre, then applies the node transform here on
        // the CPU. This is why the default program below is the one without a matrix.
        auto corner = [&](float x, float y) {
            Vec2 q(pos.x + x * c - y * s, pos.y + x * s + y * c);
            return transform.transformPoint(Vec3(q.x, q.y, 0));
        };
        const auto base = static_cast<uint16_t>(vertices.size());
        vertices.push_back({corner(-h, h), color, {0, top}});
        vertices.push_back({corner(-h, -h), color, {0, bottom}});
        vertices.push_back({corner(h, h), color, {1, top}});
        vertices.push_back({corner(h, -h), color, {1, bottom}});
        // The two triangles share the edge between corners 1 and 2, and this order winds both the
        // same way.
        for (uint16_t k : {0, 1, 2, 3, 2, 1})
            indices.push_back(static_cast<uint16_t>(base + k));
    }
    TrianglesCommand command;
    command.vertices = vertices.data();
    command.vertexCount = vertices.size();
    command.indices = indices.data();
    command.indexCount = indices.size();
    command.texture = _texture;
    command.programState =
        _programState ? _programState
                      : ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    command.blend = _blend;
    renderer->addCommand(command);
}

} // namespace stage
