#pragma once
// A widget that shows one picture, sized to it.

#include "stage/ui/Widget.h"

namespace stage {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    bool init() override;
    bool init(const std::string& file);

    // Shows the picture and takes its size; a missing picture shows nothing (size 0).
    void loadTexture(const std::string& file);
    const std::string& getFile() const { return _file; }

    std::string getDescription() const override { return "ImageView"; }

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    std::string _file;
    Node* _picture = nullptr;
};

} // namespace stage
