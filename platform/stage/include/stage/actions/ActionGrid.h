#pragma once
// Grid actions: they run on a NodeGrid, give it a grid of their size and move its vertices.

#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Geometry.h"

namespace stage {

class Grid3D;

class Grid3DAction : public ActionInterval {
public:
    bool initWithDuration(float duration, const Size& gridSize);
    // Needs a NodeGrid target; on any other node it does nothing (logged).
    void startWithTarget(Node* target) override;
    Grid3D* getGrid() const;
    const Size& getGridSize() const { return _gridSize; }

protected:
    Grid3DAction() = default;
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

    Size _gridSize;
};

// Waves through the grid in depth.
class Waves3D : public Grid3DAction {
public:
    static Waves3D* create(float duration, const Size& gridSize, unsigned waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned waves, float amplitude);
    // May change while the action runs; it shows at the next step.
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) { _amplitudeRate = rate; }
    Waves3D* clone() const override;
    void update(float t) override;

private:
    unsigned _waves = 0;
    float _amplitude = 0;
    float _amplitudeRate = 1;
};

// A lens bulging the grid around a centre that may move while the action runs.
class Lens3D : public Grid3DAction {
public:
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position);
    float getLensEffect() const { return _lensEffect; }
    void setLensEffect(float effect);
    void setConcave(bool concave) { _concave = concave; }
    // A fresh start (as under a repeat) gets a flat grid: the lens is laid on it again.
    void startWithTarget(Node* target) override;
    Lens3D* clone() const override;
    void update(float t) override;

private:
    Vec2 _position;
    float _radius = 0;
    float _lensEffect = 0.7f;
    bool _concave = false;
    bool _dirty = true;
};

// A page curling up from its bottom-right corner (reversed: curling back down).
class PageTurn3D : public Grid3DAction {
public:
    static PageTurn3D* create(float duration, const Size& gridSize);
    PageTurn3D* clone() const override;
    PageTurn3D* reverse() const override;
    void update(float t) override;

private:
    bool _reversed = false;
};

// Turns the target's grid off: it draws flat again.
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();
    void update(float t) override;
    StopGrid* clone() const override;
    StopGrid* reverse() const override;
};

} // namespace stage
