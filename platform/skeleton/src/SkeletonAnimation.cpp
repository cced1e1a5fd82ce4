/*
 * Puts a skeleton into the scene graph: it plays animations on it and draws the resulting pose.
 * The create functions take shared data, mostly through SkeletonCache, and initWithData builds the
 * skeleton, the mix settings and the animation state on top of it. Each frame update moves the
 * state forward and poses the skeleton, and draw later turns the posed slots into triangle batches
 * that flush sends to the renderer. Most other methods forward to the state or the skeleton, which
 * exist only after initWithData has succeeded.
 */
#include "skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <limits>

#include "skeleton/AnimationStateData.h"
#include "skeleton/Atlas.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonBounds.h"
#include "skeleton/SkeletonCache.h"
#include "skeleton/SkeletonData.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"

namespace skeleton {

namespace {

// Two triangles sharing the diagonal from corner 0 to corner 2, matching the bottom-left,
// top-left, top-right, bottom-right order in which RegionAttachment writes its corners.
const unsigned short QUAD_INDICES[6] = {0, 1, 2, 2, 3, 0};

// Gives the blend factors for a slot. The normal mode uses what the caller passes in, so a blend
// set on the node affects only those slots. Additive depends on the texture: premultiplied colours
// already contain their alpha, and SRC_ALPHA would apply it twice.
stage::BlendFunc slotBlend(BlendMode mode, bool premultiplied, const stage::BlendFunc& normal) {
    using namespace stage::blend;
    switch (mode) {
    case BlendMode::Additive:
        return {premultiplied ? ONE : SRC_ALPHA, ONE};
    case BlendMode::Multiply:
        return {DST_COLOR, ONE_MINUS_SRC_ALPHA};
    case BlendMode::Screen:
        return {ONE, ONE_MINUS_SRC_COLOR};
    case BlendMode::Normal:
        break;
    }
    return normal;
}

// Clamps first, because tints above 1 would overflow the byte, then rounds to nearest: 0.5 gives
// 127.5 + 0.5 = 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

// Goes through the cache, so nodes made from the same file, atlas and scale share one
// SkeletonData. Null when the files cannot be loaded.
SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                         const std::string& atlasFile, float scale) {
    SkeletonData* data = SkeletonCache::getSkeletonData(jsonFile, atlasFile, scale);
    return data ? createWithData(data) : nullptr;
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& jsonFile, Atlas* atlas,
                                                         float scale) {
    SkeletonData* data = SkeletonCache::getSkeletonData(jsonFile, atlas, scale);
    return data ? createWithData(data) : nullptr;
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    return stage::createRefWith<SkeletonAnimation>(
        [&](SkeletonAnimation& n) { return n.initWithData(data); });
}

// A null node gives false, since dynamic_cast passes null through.
bool SkeletonAnimation::isSkeletonAnimation(const stage::Node* node) {
    return dynamic_cast<const SkeletonAnimation*>(node) != nullptr;
}

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation() {
    // The state goes first: its entries hold listeners that may refer to the skeleton.
    _state.reset();
    // The state was built on a reference to _stateData, so this may only go after it.
    _stateData.reset();
    _skeleton.reset();
    // Null when initWithData turned the data down, in which case nothing was retained.
    if (_data) _data->release();
}

// Checks come before any member is set, so a refused init leaves nothing to undo. The node takes
// its own reference to the data, apart from the one Skeleton takes.
bool SkeletonAnimation::initWithData(SkeletonData* data) {
    if (!data || !Node::init()) return false;
    _data = data;
    _data->retain();
    _skeleton = std::make_unique<Skeleton>(data);
    _stateData = std::make_unique<AnimationStateData>(data);
    _state = std::make_unique<AnimationState>(*_stateData);
    return true;
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    return _state->setAnimation(trackIndex, name, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    return _state->addAnimation(trackIndex, name, loop, delay);
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return _state->getCurrent(trackIndex);
}
void SkeletonAnimation::clearTrack(int trackIndex) {
    _state->clearTrack(trackIndex);
}
void SkeletonAnimation::clearTracks() {
    _state->clearTracks();
}

// Passes on whether the state data accepted the pair of names.
bool SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation,
                               float seconds) {
    return _stateData->setMix(fromAnimation, toAnimation, seconds);
}

void SkeletonAnimation::setDefaultMix(float seconds) {
    _stateData->setDefaultMix(seconds);
}
const Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return _data->findAnimation(name);
}
void SkeletonAnimation::setTimeScale(float scale) {
    _state->setTimeScale(scale);
}
float SkeletonAnimation::getTimeScale() const {
    return _state->getTimeScale();
}

// A null entry is ignored and the listener dropped, so the result of setAnimation or getCurrent
// can be passed on without a check. The other per-track setters work the same way.
void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, TrackListener listener) {
    if (entry) entry->setStartListener(std::move(listener));
}
void SkeletonAnimation::setTrackInterruptListener(TrackEntry* entry, TrackListener listener) {
    if (entry) entry->setInterruptListener(std::move(listener));
}
void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, TrackListener listener) {
    if (entry) entry->setEndListener(std::move(listener));
}
void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, TrackListener listener) {
    if (entry) entry->setCompleteListener(std::move(listener));
}
void SkeletonAnimation::setTrackDisposeListener(TrackEntry* entry, TrackListener listener) {
    if (entry) entry->setDisposeListener(std::move(listener));
}
void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, TrackEventListener listener) {
    if (entry) entry->setEventListener(std::move(listener));
}
// Works on the state's shared listeners, not on one track entry. There is one place per kind of
// notice, so setting a listener replaces the one set before.
void SkeletonAnimation::setStartListener(TrackListener listener) {
    _state->getListeners().start = std::move(listener);
}
void SkeletonAnimation::setInterruptListener(TrackListener listener) {
    _state->getListeners().interrupt = std::move(listener);
}
void SkeletonAnimation::setEndListener(TrackListener listener) {
    _state->getListeners().end = std::move(listener);
}
void SkeletonAnimation::setCompleteListener(TrackListener listener) {
    _state->getListeners().complete = std::move(listener);
}
void SkeletonAnimation::setDisposeListener(TrackListener listener) {
    _state->getListeners().dispose = std::move(listener);
}
void SkeletonAnimation::setEventListener(TrackEventListener listener) {
    _state->getListeners().event = std::move(listener);
}

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    return _skeleton->setSkin(skinName);
}
Bone* SkeletonAnimation::findBone(const std::string& name) const {
    return _skeleton->findBone(name);
}
Slot* SkeletonAnimation::findSlot(const std::string& name) const {
    return _skeleton->findSlot(name);
}
bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    return _skeleton->setAttachment(slotName, attachmentName);
}
// Resets local values and does not recompute world transforms. Call updateWorldTransform as well
// if the matrices are needed before the next update.
void SkeletonAnimation::setToSetupPose() {
    _skeleton->setToSetupPose();
}
void SkeletonAnimation::setBonesToSetupPose() {
    _skeleton->setBonesToSetupPose();
}
void SkeletonAnimation::setSlotsToSetupPose() {
    _skeleton->setSlotsToSetupPose();
}
void SkeletonAnimation::updateWorldTransform() {
    _skeleton->updateWorldTransform();
}

// Rebuilds the polygons from the present pose on each call, so the answer is never stale but costs
// a pass over the slots. The point is in this node's space. The enclosing rectangle rules out most
// misses before the polygons are tested. The result belongs to a skin, not to the local bounds
// object.
BoundingBoxAttachment* SkeletonAnimation::getBoundingBoxAttachmentAt(const stage::Vec2& nodePoint) const {
    SkeletonBounds bounds;
    bounds.update(*_skeleton, true);
    return bounds.aabbContainsPoint(nodePoint.x, nodePoint.y) ? bounds.containsPoint(nodePoint.x, nodePoint.y)
                                                              : nullptr;
}

// The flag is what makes draw prefer this over the texture's default blend; additive, multiply and
// screen slots keep their own factors.
void SkeletonAnimation::setBlendFunc(const stage::BlendFunc& blend) {
    _blendFunc = blend;
    _blendFuncSet = true;
}

stage::ProgramState* SkeletonAnimation::getDrawProgramState() const {
    if (_programState) return _programState;
    return stage::ProgramCache::getInstance()->getStockState(stage::stock::POSITION_TEXTURE_COLOR);
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // A removal with clean-up dropped the update: the skeleton animates again when it comes back.
    scheduleUpdate();
}

// The order matters: time advances, the pose is applied to local values, world matrices follow,
// and events come last so that a listener called from deliverEvents sees this frame's finished
// pose.
void SkeletonAnimation::update(float dt) {
    // A listener may remove this node from the scene; keep it alive until the frame's work is done.
    retain();
    _state->update(dt);
    _state->applyPose(*_skeleton);
    _skeleton->updateWorldTransform();
    _state->deliverEvents();
    // May drop the last reference and destroy the node, so no member may be touched after it.
    release();
}

// Gives the upright rectangle around the posed skeleton in the parent's space. With nothing to
// show it is an empty rectangle at the node's origin.
stage::Rect SkeletonAnimation::getBoundingBox() const {
    stage::Rect local;
    const stage::Mat4& toParent = getNodeToParentTransform();
    if (!_skeleton->getBounds(local)) {
        stage::Vec2 origin = toParent.transformPoint(stage::Vec2());
        return stage::Rect(origin, stage::Size());
    }
    // All four corners are needed because the node may be turned. A local rectangle 2 wide and 1
    // high at the origin, turned 90 degrees, has corners (0,0), (0,2), (-1,0) and (-1,2), which
    // gives x -1, y 0, width 1, height 2.
    const stage::Vec2 corners[4] = {local.origin,
                                    {local.getMaxX(), local.getMinY()},
                                    {local.getMinX(), local.getMaxY()},
                                    {local.getMaxX(), local.getMaxY()}};
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (const stage::Vec2& c : corners) {
        stage::Vec2 p = toParent.transformPoint(c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return stage::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Sends the collected triangles as one command and empties the buffers. They are refilled for the
// next batch, so the renderer must be done with the pointers when addCommand returns.
void SkeletonAnimation::flush(stage::Renderer* renderer, const stage::Mat4& transform) {
    if (_indices.empty()) return;
    stage::TrianglesCommand command;
    command.vertices = _vertices.data();
    command.vertexCount = _vertices.size();
    command.indices = _indices.data();
    command.indexCount = _indices.size();
    command.texture = _batchTexture;
    command.programState = getDrawProgramState();
    command.blend = _batchBlend;
    command.modelView = transform;
    // Without a program the batch is dropped, but the buffers are still emptied so its vertices do
    // not leak into the next one.
    if (command.programState) renderer->addCommand(command);
    _vertices.clear();
    _indices.clear();
}

// Walks the slots in draw order and merges neighbours that share texture and blend into one batch.
// Order decides what covers what, so slots are not regrouped by texture: textures A, B, A make
// three batches.
void SkeletonAnimation::draw(stage::Renderer* renderer, const stage::Mat4& transform, uint32_t) {
    _vertices.clear();
    _indices.clear();
    _batchTexture = nullptr;
    const stage::Color3B& nodeColor = getDisplayedColor();
    float opacity = getDisplayedOpacity() / 255.0f;
    const stage::Color4F& sc = _skeleton->color;
    // Remembers the page of the last slot so that the cast is repeated only when the page changes.
    const AtlasPage* lastPage = nullptr;
    stage::Texture2D* texture = nullptr;

    for (int index : _skeleton->getDrawOrder()) {
        const Slot& slot = _skeleton->getSlots()[index];
        Attachment* attachment = slot.getAttachment();
        if (!attachment) continue;
        const AtlasRegion* region = nullptr;
        const float* uvs = nullptr;
        const uint16_t* triangles = nullptr;
        size_t vertexCount = 0, triangleCount = 0;
        stage::Color4F ac;
        if (attachment->getType() == AttachmentType::Region) {
            auto* r = static_cast<RegionAttachment*>(attachment);
            region = r->region;
            _world.resize(8);
            r->computeWorldVertices(slot.getBone(), _world.data());
            uvs = r->uvs;
            triangles = QUAD_INDICES;
            vertexCount = 4;
            triangleCount = 6;
            ac = r->color;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            auto* m = static_cast<MeshAttachment*>(attachment);
            region = m->region;
            _world.resize(static_cast<size_t>(m->vertexCount) * 2);
            m->computeWorldVertices(slot, _skeleton->getBones(), _world.data());
            uvs = m->uvs.data();
            triangles = m->triangles.data();
            vertexCount = m->vertexCount;
            triangleCount = m->triangles.size();
            ac = m->color;
        } else {
            continue;
        }
        // The region is null when the skeleton was read without an atlas; such attachments have a
        // shape but no picture.
        if (!region || vertexCount == 0 || triangleCount == 0) continue;
        if (region->page != lastPage) {
            lastPage = region->page;
            texture = dynamic_cast<stage::Texture2D*>(region->page->texture.get());
        }
        if (!texture) continue;

        bool premultiplied = texture->hasPremultipliedAlpha();
        stage::BlendFunc normal = _blendFuncSet ? _blendFunc : texture->getDefaultBlendFunc();
        stage::BlendFunc blend = slotBlend(slot.getData().blendMode, premultiplied, normal);
        // Indices have 16 bits, so a batch holds at most 65535 vertices: with 65532 collected, a
        // quad would make 65536 and starts a new batch. The flush must come before the two
        // assignments below, because it sends the old batch with the old texture and blend.
        if (!_indices.empty() &&
            (texture != _batchTexture || blend != _batchBlend || _vertices.size() + vertexCount > 65535))
            flush(renderer, transform);
        _batchTexture = texture;
        _batchBlend = blend;

        // Opacities multiply. A slot alpha of 0.5 under a node opacity of 128 gives about 0.251,
        // stored as 64. For a premultiplied texture k scales the colour too, so a white tint
        // becomes 64, 64, 64; otherwise it stays 255.
        float a = sc.a * slot.color.a * ac.a * opacity;
        float k = premultiplied ? a : 1.0f;
        stage::Color4B color(toByte(sc.r * slot.color.r * ac.r * nodeColor.r / 255.0f * k),
                             toByte(sc.g * slot.color.g * ac.g * nodeColor.g / 255.0f * k),
                             toByte(sc.b * slot.color.b * ac.b * nodeColor.b / 255.0f * k), toByte(a));
        // Attachment indices count from 0, so they are shifted by the vertices already in the
        // batch. For a second quad base is 4, and the triangle 2, 3, 0 becomes 6, 7, 4.
        auto base = static_cast<uint16_t>(_vertices.size());
        for (size_t i = 0; i < vertexCount; ++i) {
            stage::V3F_C4B_T2F v;
            v.vertices = stage::Vec3(_world[i * 2], _world[i * 2 + 1], 0.0f);
            v.colors = color;
            v.texCoords = {uvs[i * 2], uvs[i * 2 + 1]};
            _vertices.push_back(v);
        }
        for (size_t i = 0; i < triangleCount; ++i)
            _indices.push_back(static_cast<uint16_t>(base + triangles[i]));
    }
    // Sends the last batch, which no later slot has pushed out.
    flush(renderer, transform);
}

} // namespace skeleton
