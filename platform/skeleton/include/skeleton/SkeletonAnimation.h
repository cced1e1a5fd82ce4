#pragma once
// The scene node that shows an animated skeleton: it plays its animation state every frame
// while running and draws its region and mesh attachments through the renderer.

#include <memory>
#include <string>
#include <vector>

#include "skeleton/AnimationState.h"
#include "skeleton/TrackEntry.h"
#include "stage/base/BlendFunc.h"
#include "stage/nodes/Node.h"
#include "stage/render/RenderCommand.h"

namespace stage {
class ProgramState;
class Texture2D;
} // namespace stage

namespace skeleton {

class Atlas;
class AnimationStateData;
class Bone;
class BoundingBoxAttachment;
class Skeleton;
class SkeletonData;
class Slot;

class SkeletonAnimation : public stage::Node {
public:
    // From a JSON file and its atlas file (both found through the search paths, parsed once and
    // cached) at a skeleton scale. Null, with a log line, when either cannot be loaded.
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale = 1.0f);
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, Atlas* atlas,
                                                 float scale = 1.0f);
    static SkeletonAnimation* createWithData(SkeletonData* data);

    // Cheap type test for any node (null gives false).
    static bool isSkeletonAnimation(const stage::Node* node);

    SkeletonAnimation();
    ~SkeletonAnimation() override;
    bool initWithData(SkeletonData* data);

    // Animation state.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.0f);
    TrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTrack(int trackIndex = 0);
    void clearTracks();
    // false (and a log line) when either animation is unknown.
    bool setMix(const std::string& fromAnimation, const std::string& toAnimation, float seconds);
    void setDefaultMix(float seconds);
    const Animation* findAnimation(const std::string& name) const;
    // Scales the time of every track.
    void setTimeScale(float scale);
    float getTimeScale() const;

    // Listeners of one entry (null entries are ignored) and of every entry.
    void setTrackStartListener(TrackEntry* entry, TrackListener listener);
    void setTrackInterruptListener(TrackEntry* entry, TrackListener listener);
    void setTrackEndListener(TrackEntry* entry, TrackListener listener);
    void setTrackCompleteListener(TrackEntry* entry, TrackListener listener);
    void setTrackDisposeListener(TrackEntry* entry, TrackListener listener);
    void setTrackEventListener(TrackEntry* entry, TrackEventListener listener);
    void setStartListener(TrackListener listener);
    void setInterruptListener(TrackListener listener);
    void setEndListener(TrackListener listener);
    void setCompleteListener(TrackListener listener);
    void setDisposeListener(TrackListener listener);
    void setEventListener(TrackEventListener listener);

    // Skeleton.
    bool setSkin(const std::string& skinName);
    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name) const;
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();
    // The first bounding-box attachment, in slot order, containing a point of the node's space.
    BoundingBoxAttachment* getBoundingBoxAttachmentAt(const stage::Vec2& nodePoint) const;

    Skeleton* getSkeleton() const { return _skeleton.get(); }
    AnimationState* getState() const { return _state.get(); }
    SkeletonData* getSkeletonData() const { return _data; }

    // Normal slots draw with this; additive, multiply and screen slots keep their own.
    void setBlendFunc(const stage::BlendFunc& blend);
    const stage::BlendFunc& getBlendFunc() const { return _blendFunc; }

    // Node.
    void onEnter() override;
    void update(float dt) override;
    void draw(stage::Renderer* renderer, const stage::Mat4& transform, uint32_t flags) override;
    // The current pose's drawn attachments, through the node's transform, in the parent's space.
    stage::Rect getBoundingBox() const override;
    // The program state the node draws with: the one set with setProgramState, else the stock
    // textured model-view-projection program's (so custom programs get the node's transform).
    stage::ProgramState* getDrawProgramState() const;

private:
    void flush(stage::Renderer* renderer, const stage::Mat4& transform);

    SkeletonData* _data = nullptr;
    std::unique_ptr<Skeleton> _skeleton;
    std::unique_ptr<AnimationStateData> _stateData;
    std::unique_ptr<AnimationState> _state;
    stage::BlendFunc _blendFunc = stage::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendFuncSet = false;

    // Draw batch being built: one command per run of equal texture and blend.
    std::vector<stage::V3F_C4B_T2F> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<float> _world;
    stage::Texture2D* _batchTexture = nullptr;
    stage::BlendFunc _batchBlend;
};

} // namespace skeleton
