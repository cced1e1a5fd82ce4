#pragma once
// A hand-held camera: takes over every child of a node into a sway node ("cam") a little larger
// than the screen, which then rotates and drifts about its home position without end, each move
// with a fresh random angle, offset and duration.

#include "stage/base/Vec.h"
#include "stage/nodes/Node.h"

class ORVHandCam : public stage::Node {
public:
    static constexpr int ROTATION_TAG = 0x4843;
    static constexpr int MOVEMENT_TAG = 0x4844;

    // Null for a null node.
    static ORVHandCam* create(stage::Node* node);
    void onEnter() override;
    virtual bool init(stage::Node* node);

    // Both loops, for as long as the sway node runs.
    void startMovement();

    void setRotationAngle(float degrees) { rotationAngle = degrees; }
    void setMovementTime(float min, float max) {
        minMovementTime = min;
        maxMovementTime = max;
    }
    void setRotationTime(float min, float max) {
        minRotationTime = min;
        maxRotationTime = max;
    }
    void setMovementReducerIndex(float index) { movementReducerIndex = index; }
    // The pivot, in units of the node's size; the node is centred again.
    void setHandPosition(const stage::Vec2& anchor);

    void configureToDefaults();
    // Centres the scaled node on the visible area; that place is the home of the drift.
    void correctPosition();
    void setMaxDisplacement();
    void lookForSpines(stage::Node* node);
    void scheduleChildsUpdate(stage::Node* node);

    stage::Node* targetNode = nullptr;
    stage::Vec2 homePosition;
    float maxDisplacementY = 0;
    float maxDisplacementX = 0;
    float movementReducerIndex = 10;
    float rotationAngle = 0.3f;
    float minMovementTime = 0.5f;
    float maxMovementTime = 0.7f;
    float minRotationTime = 0.8f;
    float maxRotationTime = 1.0f;

private:
    void createCameraNode();
    void cameraRotation();
    void cameraMovement();
};
